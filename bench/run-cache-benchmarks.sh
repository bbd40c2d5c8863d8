#!/usr/bin/env bash
# Times re-runs of brelm-unlock-cli that take what the last run learned from its cache, on a
# collector's folder (the many corpus: 100,000 files of 20 to 40 kB), against the first run,
# which reads every file and writes the cache: a second run with nothing changed, one with a
# file added, and one after the page cache was dropped (where the machine allows it). Checks
# that every run writes the bytes of a run without the cache, and measures the peak memory of
# the re-run against a full run's plus the cache file's size. Each time is the median of the
# runs; the first run starts from no cache each time. Not part of the test suite.
#
#   bench/run-cache-benchmarks.sh [--files N] [--runs N] [--seed N] [--corpus DIR] [--build-dir DIR]
#
# --corpus takes a folder that brelm-corpus --shape many wrote; by default the corpus is
# generated once into the build folder. BRELM_BENCH_NO_DROP=1 leaves the page cache alone
# (the cold run is then not measured), for a machine shared with other measurements.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
files=100000
runs=5
seed=1
build="$root/build/release"
corpus=""

usage() { sed -n '10,15s/^# \{0,1\}//p' "$0"; exit "$1"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --corpus) corpus=$2; shift 2 ;;
    --build-dir) build=$(cd "$2" 2>/dev/null && pwd || echo "$2"); shift 2 ;;
    -h|--help) usage 0 ;;
    *) echo "unknown argument: $1" >&2; usage 2 >&2 ;;
  esac
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time, see scripts/setup.sh)" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELM_BUILD_BENCH=ON \
    -DBRELM_BUILD_GUI=OFF -DBRELM_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target brelm-corpus brelm-unlock-cli >/dev/null
cli="$build/src/cli/brelm-unlock-cli"

if [ -z "$corpus" ]; then
  corpus="$build/bench-corpus/many-$files-seed$seed"
  if [ ! -f "$corpus/corpus.info" ]; then
    rm -rf "$corpus"
    echo "generating $corpus ..." >&2
    "$build/bench/brelm-corpus" --shape many --files "$files" --seed "$seed" "$corpus" >"$corpus.info.tmp"
    mv "$corpus.info.tmp" "$corpus/corpus.info"
  fi
fi

# The runs go over a copy of the corpus made of hard links, so that the file added and removed
# is never seen by anything else that reads the corpus.
scratch=$(mktemp -d "$(dirname "$corpus")/.cache-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp -al "$corpus" "$scratch/corpus"
corpus="$scratch/corpus"
added="$corpus/rep_0added.html"
export XDG_CACHE_HOME="$scratch/cache"
cache_dir="$XDG_CACHE_HOME/brelm-unlock"

warm() { find "$corpus" -name 'rep_*' -print0 | xargs -0 cat >/dev/null; }
can_drop=false
if [ -z "${BRELM_BENCH_NO_DROP:-}" ] && [ -w /proc/sys/vm/drop_caches ] && sync &&
  echo 3 >/proc/sys/vm/drop_caches 2>/dev/null; then
  can_drop=true
fi

# measure NAME ARGS...: runs the CLI once; its wall time (to the millisecond: a re-run takes a
# fifth of a second) and peak memory join NAME's lists.
declare -A walls rss
measure() {
  local name=$1 start wall kb
  shift
  start=${EPOCHREALTIME/,/.}
  /usr/bin/time -f '%M' -o "$scratch/time" "$cli" --quiet "$@" "$corpus" "$scratch/$name.csv"
  wall=$(awk -v a="$start" -v b="${EPOCHREALTIME/,/.}" 'BEGIN { printf "%.3f", b - a }')
  read -r kb <"$scratch/time"
  walls[$name]+="$wall "
  rss[$name]+="$kb "
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
same() { cmp -s "$scratch/$1.csv" "$scratch/$2.csv" || { echo "FAIL: $1 wrote other bytes than $2" >&2; exit 1; }; }

warm
# Files as old as a player's: written just now, their stamps would be too fresh to be kept.
sleep 1
for ((round = 0; round < runs; ++round)); do
  rm -rf "$cache_dir"
  warm
  measure nocache --no-cache
  measure first
  measure unchanged
  cp "$corpus/rep_1000.html" "$added"
  measure added_nocache --no-cache
  measure added
  rm -f "$added"
  measure unchanged_again
  if $can_drop; then
    sync
    echo 3 >/proc/sys/vm/drop_caches
    measure cold
  fi
  same first nocache
  same unchanged nocache
  same added added_nocache
done

cache_bytes=$(stat -c %s "$cache_dir"/folder-*.cache)
first=$(echo "${walls[first]}" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN {print (v <= t ? "PASS" : "FAIL")}'; }
echo "corpus: $corpus ($(find "$corpus" -name 'rep_*' | wc -l) result files), cache file $((cache_bytes / 1024)) kB, medians of $runs runs"
printf '  %-34s %7s s  %8s kB\n' "without the cache (--no-cache)" "$(echo "${walls[nocache]}" | median)" \
  "$(echo "${rss[nocache]}" | median)"
printf '  %-34s %7s s  %8s kB\n' "first run, writes the cache" "$first" "$(echo "${rss[first]}" | median)"
for name in unchanged added; do
  wall=$(echo "${walls[$name]}" | median)
  target=0.10
  [ "$name" = added ] && target=0.12
  printf '  %-34s %7s s  %8s kB   / first: %s (target <= %s: %s)\n' "second run, $name" "$wall" \
    "$(echo "${rss[$name]}" | median)" "$(ratio "$wall" "$first")" "$target" "$(verdict "$(ratio "$wall" "$first")" "$target")"
done
if $can_drop; then
  cold=$(echo "${walls[cold]}" | median)
  printf '  %-34s %7s s  %8s kB   (target <= 2 s: %s)\n' "second run, page cache dropped" "$cold" \
    "$(echo "${rss[cold]}" | median)" "$(verdict "$cold" 2)"
else
  echo "  second run, page cache dropped: not measured (/proc/sys/vm/drop_caches cannot be written)"
fi
limit=$(( $(echo "${rss[nocache]}" | median) + cache_bytes / 1024 ))
peak=$(echo "${rss[unchanged]} ${rss[added]}" | tr ' ' '\n' | sort -n | tail -1)
echo "  peak memory of a re-run: $peak kB; a full run's plus the cache file: $limit kB: $( [ "$peak" -le "$limit" ] && echo PASS || echo FAIL)"
