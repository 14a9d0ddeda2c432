#!/bin/sh
# Makes the sample log in a fresh folder and runs the programs on it.
set -eu
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

"$MAKE_SAMPLE_LOG" sample.bin
echo "== sample.bin: $(wc -c < sample.bin) bytes, made by make-sample-log"
echo
echo "== ownpurge sample"
"$OWNPURGE" sample
echo
echo "== bandrule sample (the first lines of each pass)"
"$BANDRULE" sample > bandrule.out 2> bandrule.err
sed -n '1,6p' bandrule.out
echo "..."
grep -A 5 'Now again' bandrule.out
echo "... $(grep -c '^Band change' bandrule.out) band changes, $(grep -c '^VIOLATION' bandrule.out) violations; the same lines are in SAMPLE.TMR"
echo
echo "== echo sample | bandcut"
echo sample | "$BANDCUT"
echo
echo "== sink sample, then lift sample: down to version 7 and back up"
"$SINK" sample
echo "sample.bin is now $(wc -c < sample.bin) bytes (version 7)"
"$LIFT" sample
echo "sample.bin is again $(wc -c < sample.bin) bytes (version 8)"
echo "its header now reads: $(dd if=sample.bin bs=1 skip=32 count=9 2>/dev/null)"
echo
ls -l
