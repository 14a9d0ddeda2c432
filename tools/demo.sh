#!/bin/sh
# Makes the sample log in a fresh folder and runs each program on its own
# copy of it, in a folder named after the program, so that every result stays
# there to look at.
set -eu
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

"$MAKE_SAMPLE_LOG" sample.bin
echo "== sample.bin: $(wc -c < sample.bin) bytes, made by make-sample-log"

copy_for() { # folder; the sample log is copied into it as SAMPLE.BIN
  mkdir "$1"
  cp sample.bin "$1/SAMPLE.BIN"
  cd "$1"
}

echo
echo "== logdump sample.bin (the first lines and the totals)"
"$LOGDUMP" sample.bin > logdump.txt
sed -n '1,22p' logdump.txt
echo "..."
tail -n 8 logdump.txt
echo
echo "== logdump --format=csv, json and adif (the first lines of each)"
"$LOGDUMP" --format=csv sample.bin | head -n 3
"$LOGDUMP" --format=json sample.bin | head -n 2 | cut -c 1-160
"$LOGDUMP" --format=adif sample.bin 2>/dev/null | head -n 6

echo
echo "== logscore sample: the claimed score, as CQ World Wide counts it"
"$LOGSCORE" sample.bin ||
  echo "(logscore needs the country file of the package hamradio-files)"

echo
echo "== logscore --html (in logscore/): the contest as a page"
(copy_for logscore && "$LOGSCORE" --html=sample.html --per-hour=8 sample > /dev/null &&
  echo "logscore/sample.html: $(wc -c < sample.html) bytes; open it in a browser") ||
  echo "(logscore needs the country file and the check list of the package hamradio-files)"

echo
echo "== ownpurge --dry-run sample, then ownpurge --backup=numbered sample (in ownpurge/)"
(copy_for ownpurge && "$OWNPURGE" --dry-run sample && "$OWNPURGE" --backup=numbered sample &&
  echo "the log as it was is now ownpurge/$(ls SAMPLE.OLD.*)")

echo
echo "== bandrule --svg (in bandrule-svg/): the contest as a picture"
(copy_for bandrule-svg && "$BANDRULE" --quiet --per-hour=8 --svg=sample.svg sample > /dev/null &&
  echo "bandrule-svg/sample.svg: $(wc -c < sample.svg) bytes; open it in a browser")

echo
echo "== bandrule sample (in bandrule/; the first lines of each pass)"
(copy_for bandrule && "$BANDRULE" sample > bandrule.out 2> bandrule.err &&
  sed -n '1,6p' bandrule.out && echo "..." && grep -A 5 'Now again' bandrule.out &&
  echo "... $(grep -c '^Band change' bandrule.out) band changes, $(grep -c '^VIOLATION' bandrule.out) violations; the same lines are in bandrule/SAMPLE.TMR")

echo
echo "== bandcut sample (in bandcut/)"
(copy_for bandcut && "$BANDCUT" sample)

echo
echo "== sink sample, then lift sample (in convert/): down to version 7 and back up"
(copy_for convert && "$SINK" sample &&
  echo "SAMPLE.BIN is now $(wc -c < SAMPLE.BIN) bytes (version 7)" &&
  "$LIFT" sample &&
  echo "SAMPLE.BIN is again $(wc -c < SAMPLE.BIN) bytes (version 8)" &&
  echo "its header now reads: $(dd if=SAMPLE.BIN bs=1 skip=32 count=9 2>/dev/null)")

echo
echo "== logdump --format=json, a call edited, logload (in edit/)"
(copy_for edit && "$LOGDUMP" --format=json SAMPLE.BIN > sample.json &&
  first=$(grep -m1 -o '"call": "[^"]*"' sample.json) &&
  sed "0,/$first/s//\"call\": \"N0CALL\"/" sample.json > edited.json &&
  "$LOGLOAD" edited.json sample 2>/dev/null &&
  echo "the first QSO's $first is now:" && "$LOGDUMP" --format=csv SAMPLE.BIN | sed -n 2p)

echo
ls -l -R
