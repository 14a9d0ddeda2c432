#!/usr/bin/env python3
"""What logscore counts, as a straightforward script: the baseline of the
benchmark. CQ World Wide CW and SSB rules only (the benchmark's log).
Usage: score.py CTY.DAT LOG.BIN"""
import re, struct, sys

NO_PLACE = {"P", "M", "QRP", "QRPP", "A", "B", "J", "E", "LH", "R", "T", "N", "AG", "AE", "KT", "LGT", "YOTA"}
REPORT = re.compile(r"[1-5][1-9N][1-9N]$")


def read_cty(path):
    exact, prefixes, countries = {}, {}, []
    with open(path, encoding="latin-1") as f:
        text = f.read()
    for record in text.split(";"):
        if not record.strip():
            continue
        fields = record.split(":", 8)
        if len(fields) < 9:
            continue
        name, cq, itu, cont = fields[0].strip(), int(fields[1]), int(fields[2]), fields[3].strip()
        prefix = fields[7].strip()
        cq_only = prefix.startswith("*")
        countries.append((name, prefix.lstrip("*"), cq_only))
        index = len(countries) - 1
        for entry in re.split(r"[,\s]+", fields[8]):
            if not entry:
                continue
            z, c = cq, cont
            m = re.search(r"\((\d+)\)", entry)
            if m:
                z = int(m.group(1))
            m = re.search(r"\{(\w\w)\}", entry)
            if m:
                c = m.group(1)
            key = re.sub(r"[(\[{<~].*", "", entry)
            table = exact if key.startswith("=") else prefixes
            key = key.lstrip("=")
            if key not in table or (cq_only and not countries[table[key][0]][2]):
                table[key] = (index, z, c)
    return exact, prefixes, countries


def place_part(call):
    parts = [p for p in call.split("/") if p and p not in NO_PLACE]
    if not parts:
        return call
    if len(parts) == 2 and len(parts[1]) == 1 and parts[1].isdigit():
        digits = [i for i, ch in enumerate(parts[0]) if ch.isdigit()]
        return parts[0][: digits[-1]] + parts[1] + parts[0][digits[-1] + 1 :] if digits else parts[0]
    return min(parts, key=len)


def locate(call, cty):
    exact, prefixes, _ = cty
    if call in exact:
        return exact[call]
    if call.endswith("/MM") or call.endswith("/AM"):
        return None
    text = place_part(call)
    if text in exact:
        return exact[text]
    for n in range(len(text), 0, -1):
        if text[:n] in prefixes:
            return prefixes[text[:n]]
    return None


def main():
    cty = read_cty(sys.argv[1])
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    header = data[:1024]
    if header[256] != 0 or header[257] > 1:
        sys.exit("score.py: only CQ World Wide CW and SSB logs")
    own_call = header[48:80].split(b"\0")[0].decode("latin-1")
    own = locate(own_call.upper(), cty)
    worked, mults = set(), set()
    points = 0
    for at in range(1024, len(data) - 49, 50):
        r = data[at : at + 50]
        call = r[0:16].split(b"\0")[0].decode("latin-1")
        exchange = r[16:24].split(b"\0")[0].decode("latin-1")
        band, mode = r[24], r[25]
        if not call or call == own_call or not 1 <= band <= 6 or not 1 <= mode <= 3:
            continue
        upper = call.upper()
        if (upper, band) in worked:
            continue
        worked.add((upper, band))
        place = locate(upper, cty)
        words = exchange.split()
        if words and REPORT.match(words[0]) or (mode == 2 and len(words) > 1 and re.match(r"[1-5][1-9]$", words[0])):
            words = words[1:]
        zone = next((int(w) for w in words if w.isdigit() and len(w) <= 3 and 1 <= int(w) <= 40), None)
        if place is None:
            points += 1
        elif place[2] != own[2]:
            points += 3
        elif place[0] == own[0]:
            points += 0
        else:
            points += 2 if place[2] == "NA" else 1
        if zone:
            mults.add((band, "zone", zone))
        if place is not None:
            mults.add((band, "country", place[0]))
    print(f"{points} points x {len(mults)} multipliers = {points * len(mults)}")


main()
