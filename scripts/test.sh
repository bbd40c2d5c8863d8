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
# The dialog's tests open windows on a virtual display. The Wine server is ended between the
# two code pages, so that the second run starts in its own.
export WINEDEBUG=-all
for tests in windows windows-western; do
  xvfb-run -a ctest --preset "$tests" --no-tests=error
  wineserver -k || true
done
