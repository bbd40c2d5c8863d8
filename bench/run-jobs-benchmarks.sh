#!/usr/bin/env bash
# Times brelm-unlock-cli on each folder given with every number of threads from one to the
# processors this script may use, doubling, the last being all of them: a run must not get
# slower as threads are added, which only a machine with more cores than the others'
# benchmarks use can show. Each folder is read once first; each time is the median of the
# runs, and every run must write the bytes of the one-thread run. A second table does the same
# for re-runs from the cache, which leave each thread very little work on each file. Not part
# of the test suite.
#
#   bench/run-jobs-benchmarks.sh [--runs N] [--build-dir DIR] [--cli FILE] FOLDER...
#
# The folders are result folders, such as the corpora that brelm-corpus writes. --cli times
# another build of the CLI instead of the one in the build folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
build="$root/build/release"
cli=""

usage() { sed -n '10,13s/^# \{0,1\}//p' "$0"; exit "$1"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --build-dir) build=$(cd "$2" 2>/dev/null && pwd || echo "$2"); shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    -h|--help) usage 0 ;;
    -*) echo "unknown argument: $1" >&2; usage 2 >&2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || usage 2 >&2
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time, see scripts/setup.sh)" >&2; exit 1; }

if [ -z "$cli" ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELM_BUILD_GUI=OFF \
      -DBRELM_BUILD_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" --target brelm-unlock-cli >/dev/null
  cli="$build/src/cli/brelm-unlock-cli"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME="$scratch/cache"

processors=$(nproc)
jobs_list=()
for ((jobs = 1; jobs < processors; jobs *= 2)); do jobs_list+=("$jobs"); done
jobs_list+=("$processors")

median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# table FOLDER TITLE ARGS...: one row of medians, a column for each number of threads.
table() {
  local folder=$1 title=$2 jobs round walls wall
  shift 2
  printf '  %-28s' "$title"
  for jobs in "${jobs_list[@]}"; do
    walls=""
    for ((round = 0; round < runs; round++)); do
      /usr/bin/time -f '%e' -o "$scratch/time" "$cli" --quiet "$@" --jobs "$jobs" "$folder" "$scratch/out.csv"
      walls+="$(cat "$scratch/time") "
      cmp -s "$scratch/out.csv" "$scratch/one.csv" ||
        { echo "FAIL: --jobs $jobs wrote other bytes than --jobs 1" >&2; exit 1; }
    done
    wall=$(median <<<"$walls")
    printf ' %8s' "$wall"
  done
  echo
}

echo "$processors processors; wall seconds, medians of $runs runs, for --jobs:"
printf '  %-28s' ""
printf ' %8s' "${jobs_list[@]}"
echo
for folder in "$@"; do
  find "$folder" -name 'rep_*' -print0 | xargs -0 cat >/dev/null
  "$cli" --quiet --no-cache --jobs 1 "$folder" "$scratch/one.csv"
  echo "$folder:"
  table "$folder" "every file read" --no-cache
  "$cli" --quiet "$folder" "$scratch/out.csv" # writes the cache the re-runs take
  table "$folder" "re-run from the cache"
done
