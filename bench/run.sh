#!/usr/bin/env bash
# Times the programs on logs of 1,000,000 QSOs against copying the same file,
# and compares their peak memory at 10,000 and 1,000,000 QSOs.
# Usage: bench/run.sh BUILD_DIR   (run by hand or with `cmake --build build --target bench`)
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

seconds() { # best wall seconds of three runs of a command, output thrown away;
  # SETUP, when set, runs before each (not timed)
  local best="" start end t
  for _ in 1 2 3; do
    [ -n "${SETUP:-}" ] && eval "$SETUP"
    sync
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

peak_kib() { # peak resident memory of a command, in KiB
  /usr/bin/time -f '%M' -o "$work/time.out" "$@" >/dev/null 2>&1
  cat "$work/time.out"
}

ratio() { echo "scale=2; $1 / $2" | bc -l; }

"$make_log" big.bin 1000000
"$make_log" small.bin 10000
printf '%-10s %10s %-22s %7s %7s %10s %10s\n' program seconds baseline seconds ratio "KiB(10k)" "KiB(1M)"
row() { # program, its seconds, baseline name, baseline seconds, memory small, memory big
  printf '%-10s %10.3f %-22s %7.3f %7s %10s %10s\n' "$1" "$2" "$3" "$4" "$(ratio "$2" "$4")" "$5" "$6"
}

base=$(seconds dd if=big.bin of=copy.bin bs=1M conv=fsync)
t=$(SETUP="cp big.bin BIG.BIN" seconds "$ownpurge" big)
cp small.bin SMALL.BIN; cp big.bin BIG.BIN
m_small=$(peak_kib "$ownpurge" small); m_big=$(peak_kib "$ownpurge" big)
row ownpurge "$t" "dd conv=fsync" "$base" "$m_small" "$m_big"

base=$(seconds cat big.bin)
t=$(seconds "$bandrule" big)
m_small=$(peak_kib "$bandrule" small); m_big=$(peak_kib "$bandrule" big)
row bandrule "$t" "cat >/dev/null" "$base" "$m_small" "$m_big"

# sink takes the version 8 logs down; lift takes copies of the results up.
base=$(seconds dd if=big.bin of=copy.bin bs=1M conv=fsync)
t=$(SETUP="cp big.bin big8.bin" seconds "$sink" big8)
cp small.bin small8.bin; cp big.bin big8.bin
m_small=$(peak_kib "$sink" small8); m_big=$(peak_kib "$sink" big8)
row sink "$t" "dd conv=fsync" "$base" "$m_small" "$m_big"

cp big8.bin big7.bin.keep; cp small8.bin small7.bin.keep
base=$(seconds dd if=big7.bin.keep of=copy.bin bs=1M conv=fsync)
t=$(SETUP="cp big7.bin.keep big7.bin" seconds "$lift" big7)
cp small7.bin.keep small7.bin; cp big7.bin.keep big7.bin
m_small=$(peak_kib "$lift" small7); m_big=$(peak_kib "$lift" big7)
row lift "$t" "dd conv=fsync" "$base" "$m_small" "$m_big"
