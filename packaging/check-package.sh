#!/usr/bin/env bash
# Builds the .deb from a built tree into a fresh folder and checks it as Debian would: lintian
# reports no error, the section is utils, and the command-line tool's manual page is inside.
#   packaging/check-package.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/*.deb)
section=$(dpkg-deb -f "$deb" Section)
[ "$section" = utils ] || { echo "section is '$section', not utils" >&2; exit 1; }
dpkg-deb -c "$deb" | grep -q ' \./usr/share/man/man1/brelm-unlock-cli\.1\.gz$' ||
  { echo "no manual page for brelm-unlock-cli" >&2; exit 1; }
lintian --no-cfg --fail-on error "$deb"
