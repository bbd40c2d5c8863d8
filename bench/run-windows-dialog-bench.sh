#!/usr/bin/env bash
# Times the run through the Windows dialog under Wine, on a virtual display, against the same run
# with a silent progress in the same process (brelm-windows-dialog-bench) and against
# brelm-unlock-cli.exe --quiet on the same folder, Wine's start-up included, on two corpora of the
# `many` shape: 3,000 files and 100,000 files of 20 to 40 kB. It checks that the dialog's output is
# byte for byte the command line's. Both are timed twice: reading every file (--no-cache), and
# re-running from the program's cache, which the runs keep in the prefix's user cache folder as
# the program does. The dialog and the command line take turns, round after round, and each figure
# is the median of its rounds; the page cache is warmed before each corpus. The target: the
# dialog's run at most 1.2 times the command line's.
#
#   bench/run-windows-dialog-bench.sh [--rounds N] [--corpus-root DIR] [--build-dir DIR]
#                                     [--linux-build-dir DIR]
#
# The corpora are generated once into --corpus-root (default: build/corpora) as many-3000-seed1
# and many-100000-seed1 by the Linux build's brelm-corpus (--linux-build-dir, default
# build/release); the Windows tools come from a cross build with the benchmarks
# (--build-dir, default build/windows-bench, configured from the windows preset if missing).
# Uses the Wine prefix of WINEPREFIX. Not part of the test suite.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=5
corpus_root="$root/build/corpora"
build="$root/build/windows-bench"
linux_build="$root/build/release"

usage() { sed -n '9,10s/^# \{0,1\}//p' "$0"; exit "$1"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --corpus-root) corpus_root=$2; shift 2 ;;
    --build-dir) build=$2; shift 2 ;;
    --linux-build-dir) linux_build=$2; shift 2 ;;
    -h|--help) usage 0 ;;
    *) echo "unknown argument: $1" >&2; usage 2 >&2 ;;
  esac
done

for tool in wine wineserver winepath xvfb-run; do
  command -v "$tool" >/dev/null || { echo "needs $tool (see scripts/setup.sh)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset windows -B "$build" -DBRELM_BUILD_BENCH=ON -DBRELM_BUILD_TESTS=OFF >/dev/null)
fi
cmake --build "$build" --target brelm-windows-dialog-bench brelm-unlock-cli
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELM_BUILD_BENCH=ON \
    -DBRELM_BUILD_GUI=OFF -DBRELM_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$linux_build" --target brelm-corpus
bench_exe="$build/bench/brelm-windows-dialog-bench.exe"
cli_exe="$build/src/cli/brelm-unlock-cli.exe"

# generate DIR ARGS...: a corpus of the many shape, unless DIR already holds a complete one.
mkdir -p "$corpus_root"
generate() {
  local dir=$1
  shift
  flock "$corpus_root/.lock" bash -c '
    [ -f "$1/corpus.info" ] && exit 0
    rm -rf "$1"
    echo "generating $1 ..." >&2
    "$2" --shape many --seed 1 "${@:3}" "$1" >"$1.info.tmp"
    mv "$1.info.tmp" "$1/corpus.info"' _ "$dir" "$linux_build/bench/brelm-corpus" "$@"
}
small="$corpus_root/many-3000-seed1"
large="$corpus_root/many-100000-seed1"
generate "$small" --files 3000
generate "$large" --files 100000

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export WINEDEBUG=-all

# Everything Wine runs on one display and one server, warmed by a first program.
measure=$(cat <<'EOF'
set -euo pipefail
rounds=$1 bench_exe=$2 cli_exe=$3 scratch=$4
shift 4
# A server already running for the prefix is not on this display: the dialog could not open.
wineserver -p || { echo "a Wine server already runs for ${WINEPREFIX:-$HOME/.wine}: stop it (wineserver -k) and run again" >&2; exit 1; }
trap 'wineserver -k' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
# judge RATIO: verdict becomes PASS within the target of 1.2, else FAIL, which fails the benchmark.
judge() {
  if awk -v r="$1" 'BEGIN { exit !(r <= 1.2) }'; then verdict=PASS; else verdict=FAIL; status=1; fi
}

# compare DIR BENCH_FLAGS CLI_FLAGS FROM_CACHE: the dialog's run against the command line's on
# DIR. The two take turns, round after round, so that a change in the machine's speed touches
# both alike; each figure is the median of its rounds.
compare() {
  local dir=$1 bench_flags=$2 cli_flags=$3 from_cache=$4 dialog quiet cli lines same ratio verdict i start
  : >"$scratch/dialog.times"
  : >"$scratch/quiet.times"
  : >"$scratch/cli.times"
  for ((i = 0; i < rounds; i++)); do
    # One round each: its own verdict on one round is not the benchmark's, but a run that failed
    # prints no times.
    # shellcheck disable=SC2086 # the flags are words
    wine "$bench_exe" $bench_flags "$(winepath -w "$dir")" "$(winepath -w "$scratch")" 1 >"$scratch/bench.out" || true
    if ! grep -q '^the Windows dialog:' "$scratch/bench.out"; then
      status=1
      return
    fi
    sed -n 's/^the Windows dialog: *\([0-9.]*\) s.*/\1/p' "$scratch/bench.out" >>"$scratch/dialog.times"
    sed -n 's/^progress that does nothing: *\([0-9.]*\) s.*/\1/p' "$scratch/bench.out" >>"$scratch/quiet.times"
    start=${EPOCHREALTIME/,/.}
    # shellcheck disable=SC2086
    wine "$cli_exe" $cli_flags --quiet --date "$(winepath -w "$dir")" "$(winepath -w "$scratch/cli.csv")"
    awk -v a="$start" -v b="${EPOCHREALTIME/,/.}" 'BEGIN { printf "%.3f\n", b - a }' >>"$scratch/cli.times"
  done
  lines=$(sed -n 's/^\([0-9]*\) lines.*/\1/p' "$scratch/bench.out")
  dialog=$(median <"$scratch/dialog.times")
  quiet=$(median <"$scratch/quiet.times")
  cli=$(median <"$scratch/cli.times")
  echo "    $lines lines, median of $rounds rounds"
  printf '    progress that does nothing: %.3f s\n' "$quiet"
  printf '    the Windows dialog:         %.3f s\n' "$dialog"
  ratio=$(calc "%.2f" "$dialog / $quiet")
  # A re-run of a small folder takes a few tens of milliseconds, beside which the few that Wine
  # takes to disable the controls and paint them once make no share worth a target: its target
  # is the command line's time.
  if [ "$from_cache" = yes ]; then
    echo "    dialog / nothing: $ratio"
  else
    judge "$ratio"
    echo "    dialog / nothing: $ratio   target <= 1.2: $verdict"
  fi
  if cmp -s "$scratch/cli.csv" "$scratch/dialog.csv"; then same="byte-identical"; else same="DIFFERENT"; status=1; fi
  ratio=$(calc "%.2f" "$dialog / $cli")
  printf '    brelm-unlock-cli.exe --quiet%s:  %.3f s (Wine start-up included)\n' "${cli_flags:+ $cli_flags}" "$cli"
  judge "$ratio"
  printf '    dialog / CLI: %s   target <= 1.2: %s; output %s\n' "$ratio" "$verdict" "$same"
}

status=0
for dir in "$@"; do
  find "$dir" -name 'rep_*' -print0 | xargs -0 cat >/dev/null
  echo "$(basename "$dir"): $(cat "$dir/corpus.info")"
  echo "  every file read:"
  compare "$dir" "" --no-cache no
  # The re-runs share the program's cache in the prefix, as the dialog and the command line do.
  echo "  re-run from the cache:"
  compare "$dir" --from-cache "" yes
done
exit $status
EOF
)
xvfb-run -a bash -c "$measure" _ "$rounds" "$bench_exe" "$cli_exe" "$scratch" "$small" "$large" </dev/null
