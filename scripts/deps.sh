#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, once.
# Idempotent: packages already present are skipped; the Japanese locale is
# generated only when missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build pkg-config
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 xvfb xauth x11-utils fonts-ipafont-gothic imagemagick
  googletest clang libclang-rt-14-dev
  libcpp-httplib-dev nlohmann-json3-dev libcli11-dev libssl-dev curl
  locales zip unzip python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "==> Installing Debian packages: ${missing[*]}"
  if ! { $SUDO apt-get update -qq && \
         DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }; then
    echo "ERROR: apt-get could not install: ${missing[*]}" >&2
    echo "       Check the network connection to Debian's mirrors, then run this again." >&2
    exit 1
  fi
fi

# Wine takes its ANSI code page from the Linux locale, and only when that
# locale exists: without ja_JP.UTF-8 it falls back to code page 1252.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  echo "==> Generating the ja_JP.UTF-8 locale"
  $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
