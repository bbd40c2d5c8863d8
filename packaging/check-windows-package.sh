#!/usr/bin/env bash
# Builds the Windows zip from a built tree into a fresh folder and checks what a player unzips:
# both programs, the README as Notepad reads it (UTF-8 with its mark, CR LF) and the sample.
#   packaging/check-windows-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
zip="$out/brelm-unlock-$version-win64.zip"
(cd "$out" && unzip -q "$zip")
top="$out/brelm-unlock-$version-win64"
failures=0
for file in brelm-unlock.exe brelm-unlock-cli.exe README.txt examples/expected.csv examples/results/rep_1024.html; do
  [ -f "$top/$file" ] || { echo "missing from the zip: $file" >&2; failures=$((failures + 1)); }
done
if [ -f "$top/README.txt" ]; then
  [ "$(head -c 3 "$top/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    { echo "README.txt does not start with a byte-order mark" >&2; failures=$((failures + 1)); }
  [ "$(grep -c $'\r$' "$top/README.txt")" -eq "$(wc -l <"$top/README.txt")" ] ||
    { echo "README.txt has a line without CR LF" >&2; failures=$((failures + 1)); }
  grep -q "brelm-unlock $version for Windows" "$top/README.txt" ||
    { echo "README.txt does not name the version" >&2; failures=$((failures + 1)); }
fi
[ "$failures" -eq 0 ]
