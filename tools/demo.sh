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
ls -l
