#!/usr/bin/env bash
# brelm-unlock-cli.exe under Wine on the sample folder, a folder and a result file with
# Japanese names, a missing folder and an output that cannot be written: the same output and
# exit statuses as on Linux.
set -uo pipefail
cli="$1"
examples="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

run() { # arguments with Linux paths made Windows paths
  local arguments=()
  for argument in "$@"; do
    if [[ "$argument" == /* ]]; then arguments+=("$(winepath -w "$argument" 2>/dev/null)"); else arguments+=("$argument"); fi
  done
  wine "$cli" "${arguments[@]}"
}

check() { # name expected actual
  if [ "$2" == "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected $2, got $3"; failures=$((failures + 1)); fi
}

run "$examples/results" "$work/out.csv" 2>/dev/null
check "exit status on the sample folder" 0 $?
cmp -s "$examples/expected.csv" "$work/out.csv"
check "sample output byte for byte" 0 $?

japanese="$work/結果フォルダ"
mkdir "$japanese"
for file in "$examples"/results/*; do cp "$file" "$japanese/"; done
first="$(ls "$japanese" | head -n 1)"
mv "$japanese/$first" "$japanese/rep_宝箱.html"
run "$japanese" "$work/名前.csv" 2>/dev/null
check "exit status with Japanese names" 0 $?
grep -q "rep_宝箱.html" <(iconv -f CP932 -t UTF-8 "$work/名前.csv")
check "a Japanese file name reaches the output as CP932" 0 $?

run "$work/missing" "$work/out2.csv" >/dev/null 2>&1
check "exit status for a missing folder" 2 $?

run "$examples/results" "$work/no/such/folder/out.csv" >/dev/null 2>&1
check "exit status for an output that cannot be created" 1 $?

[ "$failures" -eq 0 ]
