#!/usr/bin/env bash
# Sets up the machine, builds the tool and runs it on the sample result files of
# examples/results: the dialog when a display is available (its first start shows that folder),
# otherwise the command-line tool, whose output goes to build/examples-output.csv. Options
# given to this script go to the command-line tool (e.g. --date --header).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
cmake --preset default

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cmake --build --preset default --target brelm-unlock
  cd examples/results
  exec "$root/build/default/src/dialog/brelm-unlock"
fi

cmake --build --preset default --target brelm-unlock-cli
output="$root/build/examples-output.csv"
build/default/src/cli/brelm-unlock-cli "$@" examples/results "$output"
echo "Output written to $output"
echo "(Shift-JIS unless --encoding utf-8 was given; to read it: iconv -f CP932 -t UTF-8 $output)"
