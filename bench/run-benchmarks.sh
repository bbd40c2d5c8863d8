#!/usr/bin/env bash
# Times brelm-unlock-cli over a synthetic corpus of result files, on every core and on one
# thread, against grep, ripgrep and cat on the same files, measures its peak memory (also with
# the disarm statistics, over a tenth of the corpus once and ten times over), checks that a line twice as
# long takes about twice the time, and times a run through the dialog. The corpus is generated once and kept in the build
# folder; the page cache is warmed before anything is timed, and each figure is the best of
# several runs.
#
#   bench/run-benchmarks.sh [--files N] [--file-bytes N] [--runs N] [--seed N] [--jobs N]
#                           [--build-dir DIR] [--baseline CLI]
#
# The defaults make about 1 GB (2,000 files of 500 kB) and need about 1.1 GB of disk; use
# --files 200 for a quick run. --jobs is the CLI's number of threads (default: one per core).
# --baseline times another build of the CLI, such as an earlier release, against --jobs 1.
# Not part of the test suite.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
files=2000
file_bytes=500000
runs=3
seed=1
build="$root/build/release"

jobs=$(nproc)
baseline=""

usage() { sed -n '8,15s/^# \{0,1\}//p' "$0"; exit "$1"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files=$2; shift 2 ;;
    --file-bytes) file_bytes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build-dir) build=$(cd "$2" 2>/dev/null && pwd || echo "$2"); shift 2 ;;
    --baseline) baseline=$2; shift 2 ;;
    -h|--help) usage 0 ;;
    *) echo "unknown argument: $1" >&2; usage 2 >&2 ;;
  esac
done

[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time, see scripts/setup.sh)" >&2; exit 1; }
command -v rg >/dev/null || { echo "needs rg (package ripgrep, see scripts/setup.sh)" >&2; exit 1; }

# An optimised build of the tools; a build folder of another type would time the wrong thing.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELM_BUILD_BENCH=ON \
    -DBRELM_BUILD_GUI=OFF -DBRELM_BUILD_TESTS=OFF >/dev/null
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$build_type" = Release ] || { echo "$build is a '$build_type' build; use a Release one" >&2; exit 1; }
grep -q '^BRELM_BUILD_BENCH:BOOL=ON' "$build/CMakeCache.txt" ||
  cmake -S "$root" -B "$build" -DBRELM_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target brelm-corpus brelm-unlock-cli
corpus_tool="$build/bench/brelm-corpus"
cli="$build/src/cli/brelm-unlock-cli"

# generate DIR ARGS...: a corpus, unless DIR already holds a complete one that the current
# generator wrote; prints its statistics.
generate() {
  local dir=$1
  shift
  if [ ! -f "$dir/corpus.info" ] || [ "$corpus_tool" -nt "$dir/corpus.info" ]; then
    rm -rf "$dir"
    echo "generating $dir ..." >&2
    "$corpus_tool" "$@" "$dir" >"$dir.info.tmp"
    mv "$dir.info.tmp" "$dir/corpus.info"
  fi
  cat "$dir/corpus.info"
}

# value KEY INFO: one value of a corpus.info line.
value() { tr ' ' '\n' <<<"$2" | sed -n "s/^$1=//p"; }

cache="$build/bench-corpus"
mkdir -p "$cache"
corpus="$cache/${files}x${file_bytes}-seed$seed"
info=$(generate "$corpus" --seed "$seed" --files "$files" --file-bytes "$file_bytes")
tenth=$(generate "$cache/$((files / 10))x${file_bytes}-seed$seed" --seed "$seed" --files $((files / 10)) \
  --file-bytes "$file_bytes")
line10=$(generate "$cache/line-10MB" --seed "$seed" --files 1 --file-bytes 10000000 --event-line-bytes 10000000)
line20=$(generate "$cache/line-20MB" --seed "$seed" --files 1 --file-bytes 20000000 --event-line-bytes 20000000)

scratch=$(mktemp -d "$cache/run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# best COUNT NAME COMMAND...: runs the command COUNT times; sets best_wall, best_cpu (user + system
# seconds of the fastest run) and best_rss (largest peak resident size, kB). The wall time is
# taken around /usr/bin/time, whose own figure has only 10 ms steps.
best() {
  local count=$1 name=$2 i start wall user sys rss
  shift 2
  best_wall="" best_cpu="" best_rss=0
  for ((i = 0; i < count; i++)); do
    start=${EPOCHREALTIME/,/.}
    /usr/bin/time -f '%U %S %M' -o "$scratch/$name.time" "$@"
    wall=$(awk -v a="$start" -v b="${EPOCHREALTIME/,/.}" 'BEGIN { printf "%.3f", b - a }')
    read -r user sys rss <"$scratch/$name.time"
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall
      best_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    fi
    [ "$rss" -gt "$best_rss" ] && best_rss=$rss
  done
  return 0
}

calc() { awk "BEGIN { printf \"$1\", $2 }"; }
verdict() { awk -v v="$1" -v t="$2" -v op="$3" 'BEGIN { ok = op == ">=" ? v >= t : v <= t; print ok ? "PASS" : "FAIL" }'; }

bytes=$(value bytes "$info")
events=$(value events "$info")
longest=$(value longest_line "$info")
marker=$(printf '\x95\xF3\x94\xA0\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB5\x82\xBD\x81B') # 宝箱を開けました。
marker_utf8=$(printf '\xE5\xAE\x9D\xE7\xAE\xB1\xE3\x82\x92\xE9\x96\x8B\xE3\x81\x91\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82')

echo "corpus: $corpus"
echo "        $(value files "$info") files, $bytes bytes, $events events, longest line $longest bytes"
echo "warming the page cache ..."
cat "$corpus"/rep_* "$cache"/line-*/rep_* >/dev/null

best $runs cli "$cli" --quiet --jobs "$jobs" "$corpus" "$scratch/out.csv"
cli_wall=$best_wall cli_cpu=$best_cpu cli_rss=$best_rss
out_lines=$(wc -l <"$scratch/out.csv")
best $runs cli1 "$cli" --quiet --jobs 1 "$corpus" "$scratch/out1.csv"
cli1_wall=$best_wall cli1_cpu=$best_cpu cli1_rss=$best_rss
cmp -s "$scratch/out.csv" "$scratch/out1.csv" || echo "WARNING: --jobs $jobs and --jobs 1 wrote different files"
# The baseline and the one-thread run take turns, so that a change in the machine's speed
# touches both alike.
if [ -n "$baseline" ]; then
  base_wall="" one_wall=""
  for ((round = 0; round < runs; round++)); do
    best 1 base "$baseline" --quiet "$corpus" "$scratch/base.csv"
    [ -z "$base_wall" ] || awk -v a="$best_wall" -v b="$base_wall" 'BEGIN { exit !(a < b) }' && base_wall=$best_wall
    best 1 cli1 "$cli" --quiet --jobs 1 "$corpus" "$scratch/out1.csv"
    [ -z "$one_wall" ] || awk -v a="$best_wall" -v b="$one_wall" 'BEGIN { exit !(a < b) }' && one_wall=$best_wall
  done
  cmp -s "$scratch/base.csv" "$scratch/out1.csv" || echo "WARNING: the baseline and --jobs 1 wrote different files"
fi
# ripgrep transcodes the files to UTF-8 and searches them on every core; it only counts.
best $runs rg rg -E shift_jis -c -F "$marker_utf8" "$corpus" >"$scratch/rg.out"
rg_wall=$best_wall rg_cpu=$best_cpu
# The statistics keep one entry per trap type and opener, never the events: ten times the events
# of the same openers must not take more memory. The tenth of the corpus is read once, then ten
# times over through links to its files.
tenth_dir="$cache/$((files / 10))x${file_bytes}-seed$seed"
tenfold="$cache/tenfold-$((files / 10))x${file_bytes}-seed$seed"
if [ ! -d "$tenfold" ] || [ "$tenth_dir/corpus.info" -nt "$tenfold" ]; then
  rm -rf "$tenfold"
  mkdir -p "$tenfold"
  for ((copy = 0; copy < 10; copy++)); do
    for file in "$tenth_dir"/rep_*; do ln -s "$file" "$tenfold/rep_$copy${file##*/rep_}"; done
  done
fi
best 1 stats_once "$cli" --quiet --jobs "$jobs" --summary --report "$scratch/once.html" "$tenth_dir" \
  "$scratch/once.csv" >/dev/null
stats_once_rss=$best_rss
best 1 stats_tenfold "$cli" --quiet --jobs "$jobs" --summary --report "$scratch/tenfold.html" "$tenfold" \
  "$scratch/tenfold.csv" >/dev/null
stats_tenfold_rss=$best_rss
# grep counts matching lines; its output goes to a file, since GNU grep stops at the first
# match when it writes to /dev/null. LC_ALL=C: the files are CP932, a byte search is the task.
best $runs grep env LC_ALL=C grep -c -F "$marker" "$corpus"/rep_* >"$scratch/grep.out"
grep_wall=$best_wall grep_cpu=$best_cpu
best $runs cat cat "$corpus"/rep_* >/dev/null
cat_wall=$best_wall cat_cpu=$best_cpu
# For comparison only: in a UTF-8 locale grep also checks the encoding, and CP932 fails it.
locale_name=$(locale charmap 2>/dev/null || echo unknown)
best $runs grep_locale grep -c -F "$marker" "$corpus"/rep_* >"$scratch/grep.out"
grepl_wall=$best_wall grepl_cpu=$best_cpu

# The long-line runs take well under a second each, so a few more of them even out the noise.
line_runs=$((runs > 5 ? runs : 5))
best $line_runs line10 "$cli" --quiet --jobs "$jobs" "$cache/line-10MB" "$scratch/line10.csv"
l10_wall=$best_wall l10_cpu=$best_cpu l10_rss=$best_rss
best $line_runs line20 "$cli" --quiet --jobs "$jobs" "$cache/line-20MB" "$scratch/line20.csv"
l20_wall=$best_wall l20_cpu=$best_cpu l20_rss=$best_rss
l10_longest=$(value longest_line "$line10")
l20_longest=$(value longest_line "$line20")

mbs() { calc "%.0f" "$bytes / $1 / 1e6"; }
echo
echo "best of $runs runs, wall seconds (user + system seconds in brackets):"
printf '  %-28s %7s s (%s)  %5s MB/s  peak %d kB\n' "brelm-unlock-cli --jobs $jobs" "$cli_wall" "$cli_cpu" \
  "$(mbs "$cli_wall")" "$cli_rss"
printf '  %-28s %7s s (%s)  %5s MB/s  peak %d kB\n' "brelm-unlock-cli --jobs 1" "$cli1_wall" "$cli1_cpu" \
  "$(mbs "$cli1_wall")" "$cli1_rss"
printf '  %-28s %7s s (%s)  %5s MB/s\n' "rg -E shift_jis -c -F" "$rg_wall" "$rg_cpu" "$(mbs "$rg_wall")"
printf '  %-28s %7s s (%s)  %5s MB/s\n' "grep -c -F (LC_ALL=C)" "$grep_wall" "$grep_cpu" "$(mbs "$grep_wall")"
printf '  %-28s %7s s (%s)  %5s MB/s\n' "cat > /dev/null" "$cat_wall" "$cat_cpu" "$(mbs "$cat_wall")"
printf '  %-28s %7s s (%s)  %5s MB/s\n' "grep -c -F ($locale_name)" "$grepl_wall" "$grepl_cpu" "$(mbs "$grepl_wall")"
[ "$out_lines" -eq "$events" ] || echo "  WARNING: the CLI wrote $out_lines lines for $events generated events"

vs_grep=$(calc "%.2f" "$grep_wall / $cli_wall")
vs_rg=$(calc "%.2f" "$rg_wall / $cli_wall")
vs_one=$(calc "%.2f" "$cli1_wall / $cli_wall")
vs_cat=$(calc "%.2f" "$cat_wall / $cli_wall")
linear=$(calc "%.2f" "$l20_wall / $l10_wall")
linear_cpu=$(calc "%.2f" "$l20_cpu / $l10_cpu")
limit() { calc "%.0f" "(64 * 1048576 + 3 * $1 * ($jobs + 1)) / 1024"; }
echo
echo "throughput ratios (CLI / other):"
echo "  CLI / grep: $vs_grep   target >= 0.25: $(verdict "$vs_grep" 0.25 '>=')"
echo "  CLI / rg:   $vs_rg   target >= 1.5: $(verdict "$vs_rg" 1.5 '>=')"
echo "  $jobs threads / one thread: $vs_one   target >= 1.7 on two cores: $(verdict "$vs_one" 1.7 '>=')"
[ -z "$baseline" ] ||
  echo "  one thread / baseline: $(calc "%.2f" "$base_wall / $one_wall") ($one_wall s against $base_wall s," \
    "taking turns, best of $runs)   target >= 1.5: $(verdict "$(calc "%.2f" "$base_wall / $one_wall")" 1.5 '>=')"
echo "  CLI / cat:  $vs_cat"
echo "  CLI / grep ($locale_name): $(calc "%.2f" "$grepl_wall / $cli_wall")"
echo "linear time (one line of events, best of $line_runs runs):"
echo "  20 MB line $l20_wall s, 10 MB line $l10_wall s: ratio $linear (CPU $linear_cpu)   target <= 2.2: $(verdict "$linear" 2.2 '<=')"
echo "peak memory (64 MB + 3 x the longest line x (threads + 1)):"
echo "  corpus:     $cli_rss kB, limit $(limit "$longest") kB: $(verdict "$cli_rss" "$(limit "$longest")" '<=')"
echo "  10 MB line: $l10_rss kB, limit $(limit "$l10_longest") kB: $(verdict "$l10_rss" "$(limit "$l10_longest")" '<=')"
echo "  20 MB line: $l20_rss kB, limit $(limit "$l20_longest") kB: $(verdict "$l20_rss" "$(limit "$l20_longest")" '<=')"
tenth_events=$(value events "$tenth")
echo "  with --summary --report: $stats_once_rss kB on $tenth_events events, $stats_tenfold_rss kB on the same" \
  "files ten times ($((tenth_events * 10)) events): $(verdict "$stats_tenfold_rss" \
  "$(calc "%.0f" "$stats_once_rss * 1.1")" '<=') (at most 10 % more)"

# The run through the real dialog needs a build with the dialog (the release preset has it).
if grep -q '^BRELM_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake --build "$build" --target brelm-dialog-bench >/dev/null
  echo "the run through the dialog (100,000 events, best of 5):"
  QT_QPA_PLATFORM=offscreen "$build/bench/brelm-dialog-bench" 2>&1 | sed -n 's/^QINFO *: [^)]*) /  /p'
else
  echo "the run through the dialog: skipped, $build has no dialog (configure it with BRELM_BUILD_GUI=ON)"
fi
