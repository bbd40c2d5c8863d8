#!/usr/bin/env bash
# Sets up the machine, then configures, builds and runs every test: the dialog's included, for
# the default preset and for the sanitizer preset; the tests of whole runs under ThreadSanitizer;
# then the Windows cross build (both dialogs'
# shared logic, the Windows dialog and the command line) under Wine with the Japanese and a
# Western code page. Stops with a failure at the first build or test that
# fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
for preset in default sanitize; do
  # Explicit, so that a build folder once configured without some part still builds it all.
  cmake --preset "$preset" -DBRELM_BUILD_TESTS=ON -DBRELM_BUILD_GUI=ON -DBRELM_BUILD_GUI_TESTS=ON
  cmake --build --preset "$preset"
  ctest --preset "$preset" --no-tests=error
done
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan --no-tests=error

cmake --preset windows
cmake --build --preset windows
# The dialog's tests open windows on a virtual display. One Wine server serves each run of the
# tests, started on that display in the run's code page and warmed by a first program: a server
# that ended after every test and started again for the next cost seconds a test, and now and
# then a test that never started. It ends with its run, so that the second code page starts in
# a server of its own.
export WINEDEBUG=-all
for run in "windows ja_JP.UTF-8" "windows-western en_US.UTF-8"; do
  read -r tests locale <<<"$run"
  wineserver -k 2>/dev/null || true
  LC_ALL="$locale" xvfb-run -a bash -c 'wineserver -p && wine cmd /c exit </dev/null >/dev/null 2>&1
    ctest --preset "$0" --no-tests=error
    status=$?
    wineserver -k
    exit $status' "$tests"
done
