#!/usr/bin/env bash
# Times the Windows command line (the windows preset's brelm-unlock-cli.exe) under Wine, as
# run-benchmarks.sh times the Linux one: the listing, over folders of 10,000 and of 100,000
# empty result files (ten times the files may take at most twelve times as long), and a run
# over the many corpus (100,000 files of 20 to 40 kB), for the record. The folders are those
# run-benchmarks.sh keeps in its corpus folder; the empty ones are made when missing. Each
# figure is the best of --runs runs, Wine's start-up included, in a Wine server kept running
# for all of them; every run writes a new output file. Not part of the test suite.
#
#   bench/run-wine-benchmarks.sh [--runs N] [--seed N] [--many-files N] [--build-dir DIR]
#                                [--corpus-dir DIR]
#
# --build-dir is the windows build (default build/windows), --corpus-dir the corpus folder of
# run-benchmarks.sh (default build/release/bench-corpus). WINEPREFIX is used as set.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
seed=1
many_files=100000
build="$root/build/windows"
cache="$root/build/release/bench-corpus"

usage() { sed -n '10,14s/^# \{0,1\}//p' "$0"; exit "$1"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --many-files) many_files=$2; shift 2 ;;
    --build-dir) build=$2; shift 2 ;;
    --corpus-dir) cache=$2; shift 2 ;;
    -h|--help) usage 0 ;;
    *) echo "unknown argument: $1" >&2; usage 2 >&2 ;;
  esac
done

cli="$build/src/cli/brelm-unlock-cli.exe"
# Every run reads every file (--no-cache): re-runs from the cache have their own benchmark,
# run-cache-benchmarks.sh.
[ -f "$cli" ] || { echo "needs $cli: cmake --build --preset windows --target brelm-unlock-cli" >&2; exit 1; }
command -v wine >/dev/null || { echo "needs wine" >&2; exit 1; }
export WINEDEBUG=-all

mkdir -p "$cache"
. "$root/bench/empty-folders.sh"
make_empty_folders "$cache"
many="$cache/many-${many_files}-seed$seed"

scratch=$(mktemp -d "$cache/wine-run.XXXXXX")
# The server started here ends with the script.
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1

# best NAME DIR: the best wall time of --runs runs over DIR, in best_of[NAME].
declare -A best_of
best() {
  local name=$1 dir=$2 i start wall
  for ((i = 0; i < runs; i++)); do
    rm -f "$scratch/$name.csv"
    # The page cache holds the files, as on Linux.
    find -H "$dir" -name 'rep_*' -print0 | xargs -0 -r cat >/dev/null
    start=${EPOCHREALTIME/,/.}
    wine "$cli" --no-cache --quiet "Z:$dir" "Z:$scratch/$name.csv" </dev/null
    wall=$(awk -v a="$start" -v b="${EPOCHREALTIME/,/.}" 'BEGIN { printf "%.3f", b - a }')
    if [ -z "${best_of[$name]:-}" ] || awk -v a="$wall" -v b="${best_of[$name]}" 'BEGIN { exit !(a < b) }'; then
      best_of[$name]=$wall
    fi
  done
}

best list10k "$cache/empty-10000"
best list100k "$cache/empty-100000"
ratio=$(awk -v a="${best_of[list100k]}" -v b="${best_of[list10k]}" 'BEGIN { printf "%.2f", a / b }')
verdict=$(awk -v r="$ratio" 'BEGIN { print r <= 12 ? "PASS" : "FAIL" }')
echo "Windows CLI under Wine, best of $runs runs, Wine's start-up included:"
echo "  listing (empty result files): 100,000 files ${best_of[list100k]} s, 10,000 files ${best_of[list10k]} s:" \
  "ratio $ratio   target <= 12: $verdict"
if [ -f "$many/corpus.info" ]; then
  best many "$many"
  echo "  many corpus ($(sed 's/ longest_line.*//' "$many/corpus.info")): ${best_of[many]} s," \
    "$(($(wc -l <"$scratch/many.csv"))) lines written"
else
  echo "  many corpus: skipped, $many is missing (run-benchmarks.sh makes it)"
fi
