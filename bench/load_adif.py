#!/usr/bin/env python3
"""What logload does with an ADIF file, as a straightforward script: the
baseline of the benchmark. Usage: load_adif.py IN.adi OUT.BIN"""
import calendar, re, struct, sys

BANDS = {"160M": 1, "80M": 2, "40M": 3, "20M": 4, "15M": 5, "10M": 6}
MODES = {"CW": 1, "SSB": 2, "PHONE": 2, "RTTY": 3}
TAG = re.compile(rb"<([A-Za-z0-9_]+)(?::(\d+)(?::[^>]*)?)?>")


def main():
    data = open(sys.argv[1], "rb").read()
    eoh = data.upper().find(b"<EOH>")
    at = eoh + 5 if eoh >= 0 and not data.startswith(b"<") else 0
    with open(sys.argv[2], "wb") as out:
        header = bytearray(1024)
        header[32:36] = b"ZQ 8"
        out.write(header)
        fields = {}
        while True:
            m = TAG.search(data, at)
            if not m:
                break
            name = m.group(1).upper()
            if m.group(2) is None:
                at = m.end()
                if name == b"EOR":
                    r = bytearray(50)
                    call = fields.get(b"CALL", b"")[:16]
                    r[0:len(call)] = call
                    ex = fields.get(b"SRX_STRING", b"")[:8]
                    r[16:16 + len(ex)] = ex
                    r[24] = BANDS[fields[b"BAND"].decode().upper()]
                    r[25] = MODES[fields[b"MODE"].decode().upper()]
                    r[26] = 8 if fields.get(b"APP_ZQLOG_STATION") == b"1" else 0
                    d, t = fields[b"QSO_DATE"], fields[b"TIME_ON"].ljust(6, b"0")
                    secs = calendar.timegm((int(d[0:4]), int(d[4:6]), int(d[6:8]), int(t[0:2]), int(t[2:4]),
                                            int(t[4:6]), 0, 0, 0)) + 25200
                    struct.pack_into("<i", r, 42, secs)
                    out.write(r)
                    fields = {}
                continue
            n = int(m.group(2))
            fields[name] = data[m.end():m.end() + n]
            at = m.end() + n


main()
