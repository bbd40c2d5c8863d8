#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each one on its seed corpus for a bounded time. Exits non-zero when any target finds a
# crash, a leak, a slow input or a broken rule; the input that did it is kept for replay.
#
#   fuzz/run-fuzzers.sh            # every target, BRELM_FUZZ_SECONDS (default 30) each
#   fuzz/run-fuzzers.sh fuzz_markup
#
# Environment: BRELM_FUZZ_BUILD_DIR (default build/fuzz), BRELM_FUZZ_SECONDS, CC, CXX.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BRELM_FUZZ_BUILD_DIR:-$root/build/fuzz}
seconds=${BRELM_FUZZ_SECONDS:-30}
findings=$build/fuzz-findings

# Longest input per target: long enough for many events or a whole small result file, short
# enough for many runs; a slower input than -timeout is a finding too.
declare -A max_len=(
  [fuzz_int_syntax]=64
  [fuzz_markup]=1024
  [fuzz_collected_names]=2048
  [fuzz_unlock_boxes]=8192
  [fuzz_chara_status]=8192
  [fuzz_result_file]=16384
  [fuzz_settings]=1024
  [fuzz_parallel_run]=16384
  [fuzz_result_cache]=16384
)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_int_syntax fuzz_markup fuzz_collected_names fuzz_unlock_boxes
                                     fuzz_chara_status fuzz_result_file fuzz_settings fuzz_parallel_run
                                     fuzz_result_cache)

CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DBRELM_BUILD_FUZZERS=ON -DBRELM_SANITIZE=ON -DBRELM_BUILD_GUI=OFF -DBRELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"
failed=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  log=$work/$target.log
  # New inputs go to the scratch folder; the seeds in the source tree stay as they are.
  if "$build/fuzz/$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/fuzz/brelm.dict" \
       -artifact_prefix="$findings/$target-" "$work/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "ok    $target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs"
  else
    echo "FAIL  $target"
    grep -E 'broken:|ERROR:|SUMMARY:|Test unit written to' "$log" || tail -n 30 "$log"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]}; replay with $build/fuzz/<target> <input from $findings>"
  exit 1
fi
