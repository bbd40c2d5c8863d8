#!/usr/bin/env bash
# Writes the sample result files: each source/NAME.utf8 becomes results/NAME in Shift-JIS
# (CP932) with CR LF line ends, as the game hands them out. The sources stay readable in any
# editor; the results are what the tool reads. With --check, only compares and fails when a
# result file differs from its source.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check=false
[ "${1:-}" = --check ] && check=true

status=0
for source in "$here"/source/*.utf8; do
  name="$(basename "$source" .utf8)"
  if $check; then
    if ! iconv -f UTF-8 -t CP932 "$source" | sed 's/$/\r/' | cmp -s - "$here/results/$name"; then
      echo "results/$name does not match source/$name.utf8: run examples/make-results.sh" >&2
      status=1
    fi
  else
    iconv -f UTF-8 -t CP932 "$source" | sed 's/$/\r/' > "$here/results/$name"
  fi
done
exit $status
