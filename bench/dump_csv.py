#!/usr/bin/env python3
"""What logdump --format=csv does, as a straightforward script: the baseline
of the benchmark. Usage: dump_csv.py LOG.BIN > OUT.csv"""
import csv, struct, sys, time

BANDS = {1: "160", 2: "80", 3: "40", 4: "20", 5: "15", 6: "10"}
MODES = {1: "CW", 2: "SSB", 3: "RTTY"}
SHIFT = 25200  # the log's clock: seconds from the Unix epoch, plus this


def text(raw):
    return raw.split(b"\0")[0].decode("latin-1")


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    out = csv.writer(sys.stdout, lineterminator="\n")
    out.writerow(["qso", "date", "time", "band", "mode", "station", "call", "text16"])
    for n, at in enumerate(range(1024, len(data) - 49, 50), 1):
        r = data[at : at + 50]
        band, mode, flags = r[24], r[25], r[26]
        (t,) = struct.unpack_from("<i", r, 42)
        date = clock = ""
        if t != 0:
            g = time.gmtime(t - SHIFT)
            date = time.strftime("%Y-%m-%d", g)
            clock = time.strftime("%H:%M:%S", g)
        out.writerow([n, date, clock, BANDS.get(band, band), MODES.get(mode, mode),
                      "other" if flags & 8 else "run", text(r[0:16]), text(r[16:24])])


main()
