#!/usr/bin/env python3
"""What logload does with logdump's JSON, as a straightforward script: the
baseline of the benchmark. Usage: load_json.py IN.json OUT.BIN"""
import calendar, json, struct, sys

BANDS = {"160": 1, "80": 2, "40": 3, "20": 4, "15": 5, "10": 6}
MODES = {"CW": 1, "SSB": 2, "RTTY": 3}


def text(value, room):
    raw = value.encode("latin-1")
    return raw[:room].ljust(room, b"\0")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        doc = json.load(f)
    header = bytearray(1024)
    h = doc.get("header", {})
    header[32:44] = text(h.get("version_text", "ZQ 8"), 12)
    header[48:80] = text(h.get("station_call", ""), 32)
    with open(sys.argv[2], "wb") as out:
        out.write(header)
        for q in doc["qsos"]:
            r = bytearray(50)
            r[0:16] = text(q.get("call", ""), 16)
            r[16:24] = text(q.get("text16", ""), 8)
            band, mode = q.get("band", 0), q.get("mode", 0)
            r[24] = BANDS[band] if isinstance(band, str) else band
            r[25] = MODES[mode] if isinstance(mode, str) else mode
            flags = q.get("flags", 0) & ~8
            r[26] = flags | (8 if q.get("station") == "other" else 0)
            r[27] = q.get("opaque27", 0)
            struct.pack_into("<HIIHxx", r, 28, q.get("opaque28", 0), 0, 0, 0)
            struct.pack_into("<II", r, 34, q.get("opaque34", 0), q.get("opaque38", 0))
            t = 0
            if q.get("date"):
                t = calendar.timegm((int(q["date"][0:4]), int(q["date"][5:7]), int(q["date"][8:10]),
                                     int(q["time"][0:2]), int(q["time"][3:5]), int(q["time"][6:8]), 0, 0, 0)) + 25200
            struct.pack_into("<iH", r, 42, t, q.get("opaque46", 0))
            out.write(r)


main()
