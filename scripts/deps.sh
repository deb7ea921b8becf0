#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, once.
# Idempotent: packages already present are skipped; the Japanese locale is
# generated only when missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build pkg-config
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 xvfb xauth x11-utils fonts-ipafont-gothic imagemagick
  fonts-wine  # Wine's own fonts: without them the caption's buttons show as letters
  googletest clang libclang-rt-14-dev
  libcpp-httplib-dev nlohmann-json3-dev libcli11-dev libssl-dev curl
  locales zip unzip python3 dpkg-dev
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

# HCNetSDK.dll speaks HTTP with cpp-httplib. Debian's binary package ships
# only a declarations header for Linux; the whole header-only httplib.h that
# MinGW needs comes from Debian's bookworm source package, checked
# by apt against the signed Release file and unpacked by dpkg-source with
# Debian's patches applied. Fetched once into $HTTPLIB_CACHE.
HTTPLIB_CACHE="${ZENTROVA_HTTPLIB_CACHE:-/var/cache/zentrova/cpp-httplib}"
if [ ! -f "$HTTPLIB_CACHE/src/httplib.h" ]; then
  echo "==> Fetching Debian's cpp-httplib source package (for httplib.h)"
  apt_dir="$HTTPLIB_CACHE/apt"
  $SUDO mkdir -p "$apt_dir/lists/partial"
  printf '%s\n' 'Types: deb-src' \
    'URIs: http://deb.debian.org/debian' 'Suites: bookworm' 'Components: main' \
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | $SUDO tee "$apt_dir/src.sources" >/dev/null
  $SUDO touch "$apt_dir/none.list"
  apt_private=(-o "Dir::Etc::SourceList=$apt_dir/none.list" -o "Dir::Etc::SourceParts=$apt_dir"
               -o "Dir::State::Lists=$apt_dir/lists" -o Debug::NoLocking=1)
  download="$HTTPLIB_CACHE/download"
  if ! { $SUDO apt-get "${apt_private[@]}" -qq update &&
         $SUDO rm -rf "$download" && $SUDO mkdir -p "$download" &&
         (cd "$download" && $SUDO apt-get "${apt_private[@]}" -qq --download-only source cpp-httplib) &&
         $SUDO rm -rf "$HTTPLIB_CACHE/src" &&
         $SUDO dpkg-source -x "$download"/cpp-httplib_*.dsc "$HTTPLIB_CACHE/src" >/dev/null; }; then
    echo "ERROR: could not fetch Debian's cpp-httplib source package." >&2
    echo "       Check the network connection to Debian's mirrors, then run this again." >&2
    exit 1
  fi
  $SUDO rm -rf "$download"
fi
