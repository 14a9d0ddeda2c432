#!/usr/bin/env bash
# Times the programs on logs of 1,000,000 QSOs against copying or reading the
# same file, and shows their peak memory at 10,000 and 1,000,000 QSOs.
# Each ratio is the median of 7 alternating runs of the program and its
# baseline: these machines are noisy, and a single run says little.
# Usage: bench/run.sh BUILD_DIR   (or `cmake --build build --target bench`)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zqbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

make_log="$build/tools/make-sample-log"
ownpurge="$build/ownpurge/ownpurge"
bandrule="$build/bandrule/bandrule"
lift="$build/lift/lift"
sink="$build/sink/sink"
logdump="$build/logdump/logdump"
logload="$build/logload/logload"
logscore="$build/logscore/logscore"
cty=/usr/share/hamradio-files/cty.dat
here=$(cd "$(dirname "$0")" && pwd)
runs=7

now() { echo "$EPOCHREALTIME"; }

# Seconds of one run of a command, its output thrown away.
seconds() {
  local start end
  sync
  start=$(now)
  "$@" >/dev/null 2>&1
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

peak_kib() { # peak resident memory of a command, in KiB
  /usr/bin/time -f '%M' -o "$work/time.out" "$@" >/dev/null 2>&1
  cat "$work/time.out"
}

# row NAME SETUP BASELINE_NAME -- BASELINE... -- PROGRAM...
# SETUP (a shell command, not timed) runs before each program run.
row() {
  local name=$1 setup=$2 base_name=$3
  shift 3
  [ "$1" = -- ] && shift
  local baseline=() program=()
  while [ "$1" != -- ]; do baseline+=("$1"); shift; done
  shift
  program=("$@")
  local ratios=() bs=() ps=() b p
  for _ in $(seq "$runs"); do
    b=$(seconds "${baseline[@]}")
    eval "$setup"
    p=$(seconds "${program[@]}")
    bs+=("$b"); ps+=("$p")
    ratios+=("$(awk -v p="$p" -v b="$b" 'BEGIN { printf "%.3f", p / b }')")
  done
  printf '%-22s %8s %-22s %8s %6s\n' "$name" "$(median "${ps[@]}")" "$base_name" "$(median "${bs[@]}")" \
    "$(median "${ratios[@]}")"
}

"$make_log" big.bin 1000000
"$make_log" small.bin 10000
"$make_log" flat.bin 1000000 one-band
cp big.bin big8.bin && "$sink" big8 >/dev/null 2>&1 && mv big8.bin big7.keep
cp small.bin small8.bin && "$sink" small8 >/dev/null 2>&1 && mv small8.bin small7.keep
rm -f big8.old small8.old
"$logdump" --format=json big.bin > big.json
"$logdump" --format=json small.bin > small.json
"$logdump" --format=adif big.bin > big.adi 2>/dev/null
"$logdump" --format=cabrillo --sent='599 04' big.bin > big.cbr

echo "1,000,000 QSOs; median of $runs alternating runs; seconds"
printf '%-22s %8s %-22s %8s %6s\n' program seconds baseline seconds ratio
copy=(dd if=big.bin of=copy.bin bs=1M conv=fsync)
# ownpurge's log has a name of its own: beside big.bin, BIG.BIN's backup
# name would be that of another log, which ownpurge refuses.
row ownpurge "cp big.bin PURGE.BIN" "dd conv=fsync" -- "${copy[@]}" -- "$ownpurge" purge
row sink "cp big.bin big8.bin" "dd conv=fsync" -- "${copy[@]}" -- "$sink" big8
row lift "cp big7.keep big7.bin" "dd conv=fsync" -- "${copy[@]}" -- "$lift" big7
# bandrule's log in a folder of its own: beside big.bin, BIG.BIN's report
# name would be that of another log, which bandrule refuses.
mkdir rule && cp big.bin rule/BIG.BIN && cp small.bin rule/SMALL.BIN
row bandrule : "cat >/dev/null" -- cat big.bin -- "$bandrule" rule/big
row "bandrule, all options" : "cat >/dev/null" -- cat big.bin -- \
  "$bandrule" --period-start=first-qso --min-period=600 --minutes --per-hour=8 --summary rule/big
row "bandrule, one band" : "cat >/dev/null" -- cat flat.bin -- "$bandrule" flat
row "logdump --format=csv" : "cat >/dev/null" -- cat big.bin -- "$logdump" --format=csv big.bin
# logdump and logload against straightforward Python scripts that do the
# same (csv, json, or plain parsing, and struct): a ratio below 0.1 is ten
# times as fast.
row "logdump --format=csv" : "dump_csv.py" -- python3 "$here/dump_csv.py" big.bin -- "$logdump" --format=csv big.bin
row "logload JSON" : "load_json.py" -- python3 "$here/load_json.py" big.json py.bin -- "$logload" big.json loaded
row "logload ADIF" : "load_adif.py" -- python3 "$here/load_adif.py" big.adi py.bin -- "$logload" big.adi loaded
row "logload Cabrillo" : "load_cabrillo.py" -- python3 "$here/load_cabrillo.py" big.cbr py.bin -- "$logload" big.cbr loaded
# logscore against the same rules in a straightforward Python script.
row logscore : "score.py" -- python3 "$here/score.py" "$cty" big.bin -- "$logscore" --cty="$cty" big.bin
# logscore's page as well: the sheet, the picture, the tables.
row "logscore --html" : "cat >/dev/null" -- cat big.bin -- \
  "$logscore" --cty="$cty" --html=page.html --per-hour=8 big.bin

echo
echo "peak memory, KiB"
printf '%-22s %10s %10s\n' program "10,000" "1,000,000"
cp small.bin PSMALL.BIN; cp big.bin PURGE.BIN
printf '%-22s %10s %10s\n' ownpurge "$(peak_kib "$ownpurge" psmall)" "$(peak_kib "$ownpurge" purge)"
cp small.bin small8.bin; cp big.bin big8.bin
printf '%-22s %10s %10s\n' sink "$(peak_kib "$sink" small8)" "$(peak_kib "$sink" big8)"
cp small7.keep small7.bin; cp big7.keep big7.bin
printf '%-22s %10s %10s\n' lift "$(peak_kib "$lift" small7)" "$(peak_kib "$lift" big7)"
printf '%-22s %10s %10s\n' bandrule "$(peak_kib "$bandrule" rule/small)" "$(peak_kib "$bandrule" rule/big)"
printf '%-22s %10s %10s\n' "logdump --format=csv" "$(peak_kib "$logdump" -f csv small.bin)" \
  "$(peak_kib "$logdump" -f csv big.bin)"
printf '%-22s %10s %10s\n' "logload JSON" "$(peak_kib "$logload" small.json memory)" \
  "$(peak_kib "$logload" big.json memory)"
printf '%-22s %10s %10s\n' logscore "$(peak_kib "$logscore" --cty="$cty" small.bin)" \
  "$(peak_kib "$logscore" --cty="$cty" big.bin)"
printf '%-22s %10s %10s\n' "logscore --html" "$(peak_kib "$logscore" --cty="$cty" --html=page.html small.bin)" \
  "$(peak_kib "$logscore" --cty="$cty" --html=page.html big.bin)"
