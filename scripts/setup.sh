#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test brelm-unlock.
# Idempotent: when everything is installed it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libeigen3-dev libxml2-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-translations-l10n libxcb1-dev
  libcanberra-dev sound-theme-freedesktop xdg-utils
  fonts-ipafont-gothic xvfb xauth
  clang-14 libclang-rt-14-dev
  file time dpkg-dev help2man lintian ripgrep
  # ACLs and extended attributes set by the file replacement tests.
  acl attr
  # The Windows build: cross compiler, GoogleTest's sources, Wine, and the locales under
  # which Wine runs the tests with the Japanese and a Western code page.
  g++-mingw-w64-x86-64-posix mingw-w64-tools googletest wine wine64 locales
  # The Windows icon, drawn from the SVG one.
  librsvg2-bin icoutils
)

locales=(ja_JP.UTF-8 en_US.UTF-8)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for locale in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "${locale/UTF-8/utf8}"; then
    echo "$locale UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
  fi
done
