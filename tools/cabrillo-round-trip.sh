#!/usr/bin/env bash
# Cabrillo logs there and back: each file of FOLDER is made a log with
# logload, written back with `logdump --format=cabrillo` (its sent exchange
# as --sent, a serial that changes as "#", its header lines as
# --cabrillo-header), and the written file's QSO lines are held against the
# original's: what the log keeps (mode, date, time, band, both calls, the
# transmitter) must be the same; the sent and the received exchange are
# compared whole, and each line that differs is counted with the reason
# (the frequency becomes the band's lower edge; the log keeps no sent
# exchange, and no received report where the exchange did not fit its 8
# bytes). Then the written file must load as the same log again.
# Usage: tools/cabrillo-round-trip.sh BUILD_DIR FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
folder=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zqround.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0

# Each QSO line as tab-separated fields: what the log keeps, then the
# frequency, the sent exchange and the received one.
fields() {
  awk -v OFS='\t' '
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
      sent = ""; rcvd = ""
      for (i = 0; i < k; i++) { sent = sent (i ? " " : "") $(7 + i); rcvd = rcvd (i ? " " : "") $(8 + k + i) }
      print band($2) " " $3 " " $4 " " $5 " " $6 " " $(7 + k) " " t, $2, sent, rcvd
    }' "$1"
}

# The sent exchange of the file: each field its most common value, or "#"
# for a field of numbers of many values (a serial).
sent_of() {
  awk '$1 == "QSO:" { n = NF - 6; if (n % 2 == 0) n--; k = (n - 1) / 2
         for (i = 0; i < k; i++) { v = $(7 + i); if (!((i, v) in count)) distinct[i]++; count[i, v]++
           if (count[i, v] > best[i]) { best[i] = count[i, v]; top[i] = v } }
         if (k > most) most = k }
       END { for (i = 0; i < most; i++) s = s (i ? " " : "") (distinct[i] > 20 && top[i] ~ /^[0-9]+$/ ? "#" : top[i]); print s }' "$1"
}

for log in "$folder"/*.log; do
  name=$(basename "$log" .log)
  sent=$(sent_of "$log")
  sed -n '2,/^QSO:/p' "$log" | grep -v '^QSO:' > "$name.header" || true
  "$build/logload/logload" -q "$log" first > /dev/null 2>&1
  "$build/logdump/logdump" --format=cabrillo --sent="$sent" --cabrillo-header="$name.header" FIRST > "$name.cbr" \
    2> "$name.err" || { cat "$name.err"; status=1; }
  "$build/logload/logload" -q "$name.cbr" second > /dev/null 2>&1
  fields "$log" > "$name.before"
  fields "$name.cbr" > "$name.after"
  if ! awk -F'\t' -v name="$name" -v sent="$sent" '
      # Numbers compared as numbers: 0001 is 001.
      function same(a, b,   x, y, n, i) {
        n = split(a, x, " "); if (n != split(b, y, " ")) return 0
        for (i = 1; i <= n; i++) if (x[i] != y[i] && !(x[i] ~ /^[0-9]+$/ && y[i] ~ /^[0-9]+$/ && x[i] + 0 == y[i] + 0)) return 0
        return 1
      }
      function first_word(s) { sub(/ .*/, "", s); return s }
      function after_first(s) { if (index(s, " ") == 0) return ""; sub(/^[^ ]* /, "", s); return s }
      NR == FNR { kept[FNR] = $1; freq[FNR] = $2; sent_was[FNR] = $3; rcvd_was[FNR] = $4; lines = FNR; next }
      {
        if ($1 != kept[FNR]) { if (bad++ < 3) print name ": QSO line " FNR " keeps " $1 ", not " kept[FNR]; next }
        if ($2 != freq[FNR]) edge++
        if (!same($3, sent_was[FNR])) sent_differs++
        if ($4 == rcvd_was[FNR]) next
        if (same($4, rcvd_was[FNR])) zeros++
        else if (same(after_first($4), after_first(rcvd_was[FNR]))) report++
        else if (rcvd_was[FNR] ~ /[^ ]/ && length(rcvd_was[FNR]) > 8 && index(rcvd_was[FNR], after_first($4)) == 0) { cut++; if (cut_shown++ < 3) cut_lines = cut_lines " " FNR }
        else { other++; if (other <= 3) print name ": QSO line " FNR " received " $4 ", not " rcvd_was[FNR] }
      }
      END {
        if (FNR != lines) { print name ": " FNR " QSO lines, not " lines; exit 1 }
        printf "%s: %d QSO lines, sent as %c%s%c; what the log keeps the same", name, lines, 39, sent, 39
        if (edge) printf "; %d frequencies as the band edge", edge
        if (sent_differs) printf "; %d sent exchanges other than the original (the log keeps none)", sent_differs
        if (report) printf "; %d received reports given as the usual one (the log kept none: the exchange did not fit its 8 bytes)", report
        if (zeros) printf "; %d numbers with other leading zeros", zeros
        if (cut) printf "; %d received exchanges cut to 8 bytes (lines%s)", cut, cut_lines
        print ""
        exit (bad || other) ? 1 : 0
      }' "$name.before" "$name.after"; then
    status=1
  fi
  if ! cmp -s FIRST.BIN SECOND.BIN; then
    echo "$name: the written file does not load as the same log"; status=1
  fi
  rm -f FIRST.BIN SECOND.BIN
done
exit $status
