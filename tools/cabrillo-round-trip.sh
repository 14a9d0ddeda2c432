#!/usr/bin/env bash
# Cabrillo logs there and back: each file of FOLDER is made a log with
# logload, written back with `logdump --format=cabrillo` (its most common
# sent exchange as --sent, its header lines as --cabrillo-header), and the
# written file's QSO lines are held against the original's in what the log
# keeps: mode, date, time, band (the frequency becomes the band's lower
# edge), both calls, the received exchange up to the log's 8 bytes and the
# transmitter. Then the written file must load as the same log again.
# Usage: tools/cabrillo-round-trip.sh BUILD_DIR FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
folder=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zqround.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0

# What the log keeps of each QSO line, a line each.
kept() {
  awk '
    function band(f) {
      if (f >= 1800 && f <= 2000) return 160; if (f >= 3500 && f <= 4000) return 80
      if (f >= 7000 && f <= 7300) return 40; if (f >= 14000 && f <= 14350) return 20
      if (f >= 21000 && f <= 21450) return 15; if (f >= 28000 && f <= 29700) return 10
      return "?"
    }
    $1 == "QSO:" {
      n = NF - 6; t = ""
      if (n % 2 == 0) { t = $NF; n-- }
      k = (n - 1) / 2
      rcvd = ""
      for (i = 0; i < k; i++) rcvd = rcvd (i ? " " : "") $(8 + k + i)
      print band($2), $3, $4, $5, $6, $(7 + k), substr(rcvd, 1, 8), t
    }' "$1"
}

for log in "$folder"/*.log; do
  name=$(basename "$log" .log)
  sent=$(awk '$1 == "QSO:" { n = NF - 6; if (n % 2 == 0) n--; k = (n - 1) / 2; s = "";
             for (i = 0; i < k; i++) s = s (i ? " " : "") $(7 + i); count[s]++ }
             END { for (s in count) if (count[s] > best) { best = count[s]; top = s }; print top }' "$log")
  sed -n '2,/^QSO:/p' "$log" | grep -v '^QSO:' > "$name.header" || true
  "$build/logload/logload" "$log" first > /dev/null 2>&1
  "$build/logdump/logdump" --format=cabrillo --sent="$sent" --cabrillo-header="$name.header" FIRST > "$name.cbr"
  "$build/logload/logload" "$name.cbr" second > /dev/null 2>&1
  if diff <(kept "$log") <(kept "$name.cbr") > "$name.diff" && cmp -s FIRST.BIN SECOND.BIN; then
    echo "$name: $(grep -c '^QSO:' "$name.cbr") QSO lines as the original's; sent '$sent'"
  else
    echo "$name: differs"; head -5 "$name.diff"; status=1
  fi
  rm -f FIRST.BIN SECOND.BIN
done
exit $status
