#!/usr/bin/env bash
# Times brelm-unlock-cli on two synthetic corpora of result files, each on every core and on one
# thread, against grep, ripgrep, cat and the reading alone (brelm-read-floor) of the same files:
# a dense one (long lines full of chest events) and a sparse one shaped like a player's folder
# (short lines of narrative, one to ten events a file). It measures its peak memory (also with
# the disarm statistics, over a tenth of the dense corpus once and ten times over), checks that a
# line twice as long takes about twice the time, that listing 100,000 files takes at most twelve
# times as long as 10,000, and times a run through the dialog. A third corpus, many, holds a
# collector's folder (100,000 files of 20 to 40 kB): there the CLI is timed against grep through
# xargs, as a command line must take that many names. The corpora are generated once and
# kept in the build folder; the page cache is warmed before every timed run. Each figure is the
# best of several rounds; in each the CLI, ripgrep and the reading take turns, the runs on one
# thread on one core. A target holds only when it holds on both corpora.
#
#   bench/run-benchmarks.sh [--files N] [--file-bytes N] [--sparse-files N] [--many-files N]
#                           [--runs N] [--seed N] [--jobs N] [--build-dir DIR] [--baseline CLI]
#
# The dense defaults make about 1 GB (2,000 files of 500 kB), the sparse ones about 150 MB (600
# files of 30 to 500 kB), the many ones about 2.8 GB (100,000 files); use --files 200
# --sparse-files 60 --many-files 10000 for a quick run. --jobs is the CLI's number of threads
# (default: one per core). --baseline times another build of the CLI, such as
# an earlier release, against --jobs 1. Not part of the test suite.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
files=2000
file_bytes=500000
sparse_files=600
many_files=100000
runs=3
seed=1
build="$root/build/release"

jobs=$(nproc)
baseline=""

usage() { sed -n '15,22s/^# \{0,1\}//p' "$0"; exit "$1"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files=$2; shift 2 ;;
    --file-bytes) file_bytes=$2; shift 2 ;;
    --sparse-files) sparse_files=$2; shift 2 ;;
    --many-files) many_files=$2; shift 2 ;;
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
cmake --build "$build" --target brelm-corpus brelm-unlock-cli brelm-read-floor
corpus_tool="$build/bench/brelm-corpus"
cli="$build/src/cli/brelm-unlock-cli"
# Every run reads every file (--no-cache): re-runs from the cache have their own benchmark,
# run-cache-benchmarks.sh.
read_floor="$build/bench/brelm-read-floor"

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
sparse="$cache/sparse-${sparse_files}-seed$seed"
sparse_info=$(generate "$sparse" --seed "$seed" --shape sparse --files "$sparse_files")
many="$cache/many-${many_files}-seed$seed"
many_info=$(generate "$many" --seed "$seed" --shape many --files "$many_files")
line10=$(generate "$cache/line-10MB" --seed "$seed" --files 1 --file-bytes 10000000 --event-line-bytes 10000000)
line20=$(generate "$cache/line-20MB" --seed "$seed" --files 1 --file-bytes 20000000 --event-line-bytes 20000000)

scratch=$(mktemp -d "$cache/run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# warm: reads the files that the runs read, so that each run finds them in the page cache. A virtual
# machine may hand the pages that go unread for a few seconds back to its host (the one this was
# written on does, through DAMON), and a run would then wait for the disk.
# The many corpus holds more names than one command line takes, and is read only while its own
# runs are timed (warm_many=1).
warm_many=0
warm() {
  LC_ALL=C grep -c -F "$marker" "$corpus"/rep_* "$sparse"/rep_* "$cache"/line-*/rep_* >"$scratch/warm.out" || true
  [ "$warm_many" = 0 ] || find -H "$many" -name 'rep_*' -print0 | LC_ALL=C xargs -0 -r cat >/dev/null
}

# measure NAME COMMAND...: runs the command once and keeps, for NAME, the best wall time with the
# user + system seconds of that run (wall_of, cpu_of) and the largest peak resident size in kB
# (rss_of). The wall time is taken around /usr/bin/time, whose own figure has only 10 ms steps.
# A run writes its file, $scratch/NAME.csv, anew: removing the last run's output (hundreds of MB)
# first costs the file system about 0.1 s when the file is emptied and closed, which is no part of
# the work timed here.
declare -A wall_of cpu_of rss_of
measure() {
  local name=$1 start wall user sys rss
  shift
  rm -f "$scratch/$name.csv"
  warm
  start=${EPOCHREALTIME/,/.}
  /usr/bin/time -f '%U %S %M' -o "$scratch/$name.time" "$@"
  wall=$(awk -v a="$start" -v b="${EPOCHREALTIME/,/.}" 'BEGIN { printf "%.3f", b - a }')
  read -r user sys rss <"$scratch/$name.time"
  if [ -z "${wall_of[$name]:-}" ] || awk -v a="$wall" -v b="${wall_of[$name]}" 'BEGIN { exit !(a < b) }'; then
    wall_of[$name]=$wall
    cpu_of[$name]=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
  fi
  [ "$rss" -gt "${rss_of[$name]:-0}" ] && rss_of[$name]=$rss
  return 0
}

# best COUNT NAME COMMAND...: measure, COUNT times in a row.
best() {
  local count=$1 i
  shift
  for ((i = 0; i < count; i++)); do measure "$@"; done
}

calc() { awk "BEGIN { printf \"$1\", $2 }"; }
verdict() { awk -v v="$1" -v t="$2" -v op="$3" 'BEGIN { ok = op == ">=" ? v >= t : v <= t; print ok ? "PASS" : "FAIL" }'; }

marker=$(printf '\x95\xF3\x94\xA0\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB5\x82\xBD\x81B') # 宝箱を開けました。
marker_utf8=$(printf '\xE5\xAE\x9D\xE7\xAE\xB1\xE3\x82\x92\xE9\x96\x8B\xE3\x81\x91\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82')
limit() { calc "%.0f" "(64 * 1048576 + 3 * $1 * ($jobs + 1)) / 1024"; }

# throughput SHAPE DIR INFO BASELINE_TARGET RG_TARGET GREP_TARGET: times the CLI on every core
# and on one thread against ripgrep, grep and cat on one corpus, and prints the figures with the
# ratios and their targets. The runs compared with each other take turns, round after round, so
# that a change in the machine's speed touches them alike; each keeps its best round. ripgrep
# transcodes the files to UTF-8 and searches them on every core; it only counts. grep counts
# matching lines; its output goes to a file, since GNU grep stops at the first match when it
# writes to /dev/null. LC_ALL=C: the files are CP932, a byte search is the task.
throughput() {
  local shape=$1 dir=$2 info=$3 base_target=$4 rg_target=$5 grep_target=$6 round
  local bytes events longest out_lines
  bytes=$(value bytes "$info")
  events=$(value events "$info")
  longest=$(value longest_line "$info")
  echo
  echo "$shape corpus: $dir"
  echo "  $(value files "$info") files, $bytes bytes, $events events, longest line $longest bytes"
  for ((round = 0; round < runs; round++)); do
    local one_cpu=${cpus[round % ${#cpus[@]}]}
    measure "${shape}_cli" "$cli" --no-cache --quiet --jobs "$jobs" "$dir" "$scratch/${shape}_cli.csv"
    measure "${shape}_cli1" taskset -c "$one_cpu" "$cli" --no-cache --quiet --jobs 1 "$dir" "$scratch/${shape}_cli1.csv"
    [ -z "$baseline" ] || measure "${shape}_base" taskset -c "$one_cpu" "$baseline" --quiet "$dir" "$scratch/${shape}_base.csv"
    measure "${shape}_rg" rg -E shift_jis -c -F "$marker_utf8" "$dir" >"$scratch/rg.out"
    measure "${shape}_read" "$read_floor" --jobs "$jobs" "$dir" >/dev/null
    measure "${shape}_read1" taskset -c "$one_cpu" "$read_floor" --jobs 1 "$dir" >/dev/null
  done
  best $runs "${shape}_grep" env LC_ALL=C grep -c -F "$marker" "$dir"/rep_* >"$scratch/grep.out"
  best $runs "${shape}_cat" cat "$dir"/rep_* >/dev/null
  # For comparison only: in a UTF-8 locale grep also checks the encoding, and CP932 fails it.
  best $runs "${shape}_grep_locale" grep -c -F "$marker" "$dir"/rep_* >"$scratch/grep.out"

  local cli_wall=${wall_of[${shape}_cli]} cli1_wall=${wall_of[${shape}_cli1]} rg_wall=${wall_of[${shape}_rg]}
  local grep_wall=${wall_of[${shape}_grep]} cat_wall=${wall_of[${shape}_cat]} grepl_wall=${wall_of[${shape}_grep_locale]}
  local read_wall=${wall_of[${shape}_read]} read1_wall=${wall_of[${shape}_read1]}
  local cli_rss=${rss_of[${shape}_cli]}
  out_lines=$(wc -l <"$scratch/${shape}_cli.csv")
  cmp -s "$scratch/${shape}_cli.csv" "$scratch/${shape}_cli1.csv" ||
    echo "  WARNING: --jobs $jobs and --jobs 1 wrote different files"
  mbs() { calc "%.0f" "$bytes / $1 / 1e6"; }
  echo "  best of $runs runs, wall seconds (user + system seconds in brackets):"
  printf '    %-28s %7s s (%s)  %5s MB/s  peak %d kB\n' "brelm-unlock-cli --jobs $jobs" "$cli_wall" \
    "${cpu_of[${shape}_cli]}" "$(mbs "$cli_wall")" "$cli_rss"
  printf '    %-28s %7s s (%s)  %5s MB/s  peak %d kB\n' "brelm-unlock-cli --jobs 1" "$cli1_wall" \
    "${cpu_of[${shape}_cli1]}" "$(mbs "$cli1_wall")" "${rss_of[${shape}_cli1]}"
  printf '    %-28s %7s s (%s)  %5s MB/s\n' "rg -E shift_jis -c -F" "$rg_wall" "${cpu_of[${shape}_rg]}" "$(mbs "$rg_wall")"
  printf '    %-28s %7s s (%s)  %5s MB/s\n' "grep -c -F (LC_ALL=C)" "$grep_wall" "${cpu_of[${shape}_grep]}" \
    "$(mbs "$grep_wall")"
  printf '    %-28s %7s s (%s)  %5s MB/s\n' "cat > /dev/null" "$cat_wall" "${cpu_of[${shape}_cat]}" "$(mbs "$cat_wall")"
  printf '    %-28s %7s s (%s)  %5s MB/s\n' "brelm-read-floor --jobs $jobs" "$read_wall" "${cpu_of[${shape}_read]}" \
    "$(mbs "$read_wall")"
  printf '    %-28s %7s s (%s)  %5s MB/s\n' "brelm-read-floor --jobs 1" "$read1_wall" "${cpu_of[${shape}_read1]}" \
    "$(mbs "$read1_wall")"
  printf '    %-28s %7s s (%s)  %5s MB/s\n' "grep -c -F ($locale_name)" "$grepl_wall" \
    "${cpu_of[${shape}_grep_locale]}" "$(mbs "$grepl_wall")"
  [ "$out_lines" -eq "$events" ] || echo "  WARNING: the CLI wrote $out_lines lines for $events generated events"

  local vs_grep vs_rg vs_one
  vs_grep=$(calc "%.2f" "$grep_wall / $cli_wall")
  vs_rg=$(calc "%.2f" "$rg_wall / $cli_wall")
  vs_one=$(calc "%.2f" "$cli1_wall / $cli_wall")
  echo "  throughput ratios (CLI / other):"
  echo "    CLI / grep: $vs_grep   target >= $grep_target: $(verdict "$vs_grep" "$grep_target" '>=')"
  echo "    CLI / rg:   $vs_rg   target >= $rg_target: $(verdict "$vs_rg" "$rg_target" '>=')"
  echo "    $jobs threads / one thread: $vs_one   target >= 1.7 on two cores: $(verdict "$vs_one" 1.7 '>=')"
  echo "      reading alone, the same files through the same buffers: $(calc "%.2f" "$read1_wall / $read_wall")"
  if [ -n "$baseline" ]; then
    local base_wall=${wall_of[${shape}_base]}
    cmp -s "$scratch/${shape}_base.csv" "$scratch/${shape}_cli1.csv" ||
      echo "    WARNING: the baseline and --jobs 1 wrote different files"
    echo "    one thread / baseline: $(calc "%.2f" "$base_wall / $cli1_wall") ($cli1_wall s against $base_wall s," \
      "taking turns, best of $runs)   target >= $base_target:" \
      "$(verdict "$(calc "%.2f" "$base_wall / $cli1_wall")" "$base_target" '>=')"
  fi
  echo "    CLI / cat:  $(calc "%.2f" "$cat_wall / $cli_wall")"
  echo "    CLI / grep ($locale_name): $(calc "%.2f" "$grepl_wall / $cli_wall")"
  echo "  peak memory: $cli_rss kB, limit $(limit "$longest") kB: $(verdict "$cli_rss" "$(limit "$longest")" '<=')"
}

# The cores of a virtual machine need not run alike: on the one this was written on, one of two
# took a quarter longer than the other for the same work, and which one changed within minutes,
# as the host shared them. Left to the scheduler, one program's runs on one thread could all land
# on the slow core and another's on the fast one. So in each round the runs on one thread (the
# CLI's, the baseline's and the reading's) all go to the same core, a different one each round.
cpu_list() {
  local part
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
mapfile -t cpus < <(cpu_list "$(taskset -pc $$ | sed 's/.*: //')")

locale_name=$(locale charmap 2>/dev/null || echo unknown)
throughput dense "$corpus" "$info" 1.5 1.5 0.35
throughput sparse "$sparse" "$sparse_info" 2.0 2.0 0.5

# many: a collector's folder, where the work on each file (listing, opening, weighing, the status
# text) counts as much as the reading. grep takes the names from find through xargs, one grep
# after another, as a shell must hand it that many; the CLI and grep take turns.
warm_many=1
many_bytes=$(value bytes "$many_info")
many_events=$(value events "$many_info")
many_longest=$(value longest_line "$many_info")
echo
echo "many corpus: $many"
echo "  $(value files "$many_info") files, $many_bytes bytes, $many_events events, longest line $many_longest bytes"
for ((round = 0; round < runs; round++)); do
  measure many_cli "$cli" --no-cache --quiet --jobs "$jobs" "$many" "$scratch/many_cli.csv"
  measure many_grep bash -c 'find -H "$1" -name "rep_*" -print0 | LC_ALL=C xargs -0 grep -c -F "$2"' _ "$many" "$marker" \
    >"$scratch/grep.out"
  measure many_cli1 taskset -c "${cpus[round % ${#cpus[@]}]}" "$cli" --no-cache --quiet --jobs 1 "$many" "$scratch/many_cli1.csv"
done
warm_many=0
many_lines=$(wc -l <"$scratch/many_cli.csv")
[ "$many_lines" -eq "$many_events" ] || echo "  WARNING: the CLI wrote $many_lines lines for $many_events generated events"
cmp -s "$scratch/many_cli.csv" "$scratch/many_cli1.csv" || echo "  WARNING: --jobs $jobs and --jobs 1 wrote different files"
echo "  best of $runs runs, wall seconds (user + system seconds in brackets):"
printf '    %-34s %7s s (%s)  peak %d kB\n' "brelm-unlock-cli --jobs $jobs" "${wall_of[many_cli]}" "${cpu_of[many_cli]}" \
  "${rss_of[many_cli]}"
printf '    %-34s %7s s (%s)  peak %d kB\n' "brelm-unlock-cli --jobs 1" "${wall_of[many_cli1]}" "${cpu_of[many_cli1]}" \
  "${rss_of[many_cli1]}"
printf '    %-34s %7s s (%s)\n' "find | xargs grep -c -F (LC_ALL=C)" "${wall_of[many_grep]}" "${cpu_of[many_grep]}"
many_vs_grep=$(calc "%.2f" "${wall_of[many_grep]} / ${wall_of[many_cli]}")
echo "    CLI / grep: $many_vs_grep   target >= 1.0: $(verdict "$many_vs_grep" 1.0 '>=')"
echo "    $jobs threads / one thread: $(calc "%.2f" "${wall_of[many_cli1]} / ${wall_of[many_cli]}")"
echo "  peak memory: ${rss_of[many_cli]} kB, limit $(limit "$many_longest") kB:" \
  "$(verdict "${rss_of[many_cli]}" "$(limit "$many_longest")" '<=')"
longest=$(value longest_line "$info")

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
best 1 stats_once "$cli" --no-cache --quiet --jobs "$jobs" --summary --report "$scratch/once.html" "$tenth_dir" \
  "$scratch/stats_once.csv" >/dev/null
stats_once_rss=${rss_of[stats_once]}
best 1 stats_tenfold "$cli" --no-cache --quiet --jobs "$jobs" --summary --report "$scratch/tenfold.html" "$tenfold" \
  "$scratch/stats_tenfold.csv" >/dev/null
stats_tenfold_rss=${rss_of[stats_tenfold]}
# The long-line runs take well under a second each, so a few more of them even out the noise.
line_runs=$((runs > 5 ? runs : 5))
best $line_runs line10 "$cli" --no-cache --quiet --jobs "$jobs" "$cache/line-10MB" "$scratch/line10.csv"
l10_wall=${wall_of[line10]} l10_cpu=${cpu_of[line10]} l10_rss=${rss_of[line10]}
best $line_runs line20 "$cli" --no-cache --quiet --jobs "$jobs" "$cache/line-20MB" "$scratch/line20.csv"
l20_wall=${wall_of[line20]} l20_cpu=${cpu_of[line20]} l20_rss=${rss_of[line20]}
l10_longest=$(value longest_line "$line10")
l20_longest=$(value longest_line "$line20")

# Listing: folders of empty result files, 10,000 and 100,000; ten times the files may take at
# most twelve times as long.
. "$root/bench/empty-folders.sh"
make_empty_folders "$cache"
best $runs list10k "$cli" --no-cache --quiet --jobs "$jobs" "$cache/empty-10000" "$scratch/list10k.csv"
best $runs list100k "$cli" --no-cache --quiet --jobs "$jobs" "$cache/empty-100000" "$scratch/list100k.csv"
list10k_wall=${wall_of[list10k]} list100k_wall=${wall_of[list100k]}

# Many threads must not read more files ahead than one would keep in memory.
best 1 jobs1024 "$cli" --no-cache --quiet --jobs 1024 "$corpus" "$scratch/jobs1024.csv"
jobs1024_rss=${rss_of[jobs1024]}

linear=$(calc "%.2f" "$l20_wall / $l10_wall")
linear_cpu=$(calc "%.2f" "$l20_cpu / $l10_cpu")
echo
echo "linear time (one line of events, best of $line_runs runs):"
echo "  20 MB line $l20_wall s, 10 MB line $l10_wall s: ratio $linear (CPU $linear_cpu)   target <= 2.2: $(verdict "$linear" 2.2 '<=')"
list_ratio=$(calc "%.2f" "$list100k_wall / $list10k_wall")
echo "listing (empty result files, best of $runs runs):"
echo "  100,000 files $list100k_wall s, 10,000 files $list10k_wall s: ratio $list_ratio   target <= 12: $(verdict "$list_ratio" 12 '<=')"
echo "peak memory (64 MB + 3 x the longest line x (threads + 1)):"
echo "  10 MB line: $l10_rss kB, limit $(limit "$l10_longest") kB: $(verdict "$l10_rss" "$(limit "$l10_longest")" '<=')"
echo "  20 MB line: $l20_rss kB, limit $(limit "$l20_longest") kB: $(verdict "$l20_rss" "$(limit "$l20_longest")" '<=')"
echo "  --jobs 1024: $jobs1024_rss kB, limit as for --jobs $jobs $(limit "$longest") kB: $(verdict "$jobs1024_rss" "$(limit "$longest")" '<=')"
tenth_events=$(value events "$tenth")
echo "  with --summary --report: $stats_once_rss kB on $tenth_events events, $stats_tenfold_rss kB on the same" \
  "files ten times ($((tenth_events * 10)) events): $(verdict "$stats_tenfold_rss" \
  "$(calc "%.0f" "$stats_once_rss * 1.1")" '<=') (at most 10 % more)"

# The run through the real dialog needs a build with the dialog (the release preset has it).
if grep -q '^BRELM_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake --build "$build" --target brelm-dialog-bench >/dev/null
  echo "the run through the dialog (dense: 100,000 events; sparse: 600 files; many: the many corpus, read whole"
  echo "and re-run from a cache of its own; medians of 5):"
  BRELM_BENCH_MANY_DIR="$many" QT_QPA_PLATFORM=offscreen "$build/bench/brelm-dialog-bench" 2>&1 |
    sed -n 's/^QINFO *: [^(]*(\([^)]*\)) /  \1: /p'
else
  echo "the run through the dialog: skipped, $build has no dialog (configure it with BRELM_BUILD_GUI=ON)"
fi
