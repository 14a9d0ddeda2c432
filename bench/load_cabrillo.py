#!/usr/bin/env python3
"""What logload does with a Cabrillo file, as a straightforward script: the
baseline of the benchmark. Usage: load_cabrillo.py IN.log OUT.BIN"""
import calendar, struct, sys

EDGES = [(1800, 2000), (3500, 4000), (7000, 7300), (14000, 14350), (21000, 21450), (28000, 29700)]
MODES = {"CW": 1, "PH": 2, "RY": 3}


def main():
    header = bytearray(1024)
    header[32:36] = b"ZQ 8"
    with open(sys.argv[1], encoding="latin-1") as f, open(sys.argv[2], "wb") as out:
        out.write(header)
        for line in f:
            if not line.startswith("QSO:"):
                continue
            p = line.split()
            rest = len(p) - 6
            k = (rest - 2) // 2 if rest % 2 == 0 else (rest - 1) // 2
            r = bytearray(50)
            call = p[6 + k].encode("latin-1")[:16]
            r[0:len(call)] = call
            rcvd = " ".join(p[7 + k:7 + 2 * k]).encode("latin-1")[:8]
            r[16:16 + len(rcvd)] = rcvd
            freq = int(p[1])
            r[24] = next(b + 1 for b, (lo, hi) in enumerate(EDGES) if lo <= freq <= hi)
            r[25] = MODES[p[2]]
            r[26] = 8 if rest % 2 == 0 and p[-1] == "1" else 0
            d, t = p[3], p[4]
            secs = calendar.timegm((int(d[0:4]), int(d[5:7]), int(d[8:10]), int(t[0:2]), int(t[2:4]), 0, 0, 0, 0))
            struct.pack_into("<i", r, 42, secs + 25200)
            out.write(r)


main()
