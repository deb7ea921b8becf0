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
  googletest clang libclang-rt-14-dev clang-format
  libcpp-httplib-dev nlohmann-json3-dev libcli11-dev libssl-dev curl
  locales zip unzip python3 dpkg-dev
  iproute2 util-linux  # ip and unshare: tests in network namespaces of their own
  prometheus  # promtool checks the agent's metrics and rules; the server scrapes it in a test
  chromium    # a real browser loads the agent's status page in a test
  wixl msitools  # build the MSI (wixl), add tables to it (msibuild), read them back (msiinfo)
  osslsigncode openssl  # Authenticode signing, and the signing test's throwaway certificates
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
# MinGW needs comes from Debian's source package of the installed version,
# checked by apt against the signed Release file and unpacked by dpkg-source
# with Debian's patches applied. Fetched once into $HTTPLIB_CACHE.
#
# The sources are the machine's own apt sources (whatever mirror or proxy it
# is set up for). When they name no deb-src entry, one is derived from each
# deb entry (same URIs, suites, components and options). Copies of the files,
# the package lists and apt's caches stay in $HTTPLIB_CACHE/apt: the system's
# apt configuration and state are not changed.
HTTPLIB_CACHE="${ZENTROVA_HTTPLIB_CACHE:-/var/cache/zentrova/cpp-httplib}"
if [ ! -f "$HTTPLIB_CACHE/src/httplib.h" ]; then
  echo "==> Fetching Debian's cpp-httplib source package (for httplib.h)"
  apt_dir="${HTTPLIB_CACHE:?}/apt"
  sys_list="" sys_parts=""
  eval "$(apt-config shell sys_list Dir::Etc::sourcelist/f sys_parts Dir::Etc::sourceparts/d)"
  $SUDO rm -rf "${apt_dir:?}/sources.list.d" "${apt_dir:?}/sources.list"
  $SUDO mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  copied=0
  if [ -n "$sys_list" ] && [ -f "$sys_list" ]; then
    $SUDO cp "$sys_list" "$apt_dir/sources.list" && copied=1
  else
    $SUDO touch "$apt_dir/sources.list"
  fi
  if [ -n "$sys_parts" ] && [ -d "$sys_parts" ]; then
    for f in "$sys_parts"/*.list "$sys_parts"/*.sources; do
      [ -f "$f" ] || continue
      $SUDO cp "$f" "$apt_dir/sources.list.d/" && copied=1
    done
  fi
  if [ "$copied" -eq 0 ]; then
    echo "ERROR: this machine has no apt sources ($sys_list, $sys_parts)." >&2
    echo "       Set up apt's sources for Debian 12, then run this again." >&2
    exit 1
  fi
  # One-line form: "deb-src ..." lines; deb822 form: "Types:" naming deb-src.
  if ! grep -qsiE '^[[:space:]]*deb-src[[:space:]]|^types:(.*[[:space:]])?deb-src([[:space:]]|$)' \
       "$apt_dir/sources.list" "$apt_dir/sources.list.d"/*; then
    for f in "$apt_dir/sources.list" "$apt_dir/sources.list.d"/*.list; do
      [ -f "$f" ] || continue
      $SUDO sed -i -E 's/^([[:space:]]*)deb([[:space:]].*)$/&\n\1deb-src\2/' "$f"
    done
    for f in "$apt_dir/sources.list.d"/*.sources; do
      [ -f "$f" ] || continue
      $SUDO sed -i -E '/^types:/I s/^(types:(.*[[:space:]])?deb)([[:space:]].*)?$/\1\3 deb-src/I' "$f"
    done
  fi
  apt_private=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
               -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1)
  # The same version as the installed binary package, whose pkg-config file
  # the simulator builds with.
  version="$(dpkg-query -W -f='${source:Version}' libcpp-httplib-dev 2>/dev/null || true)"
  download="${HTTPLIB_CACHE:?}/download"
  if ! { $SUDO apt-get "${apt_private[@]}" -qq update &&
         $SUDO rm -rf "${download:?}" && $SUDO mkdir -p "$download" &&
         (cd "$download" && $SUDO apt-get "${apt_private[@]}" -qq --download-only source "cpp-httplib${version:+=$version}") &&
         $SUDO rm -rf "${HTTPLIB_CACHE:?}/src" &&
         $SUDO dpkg-source -x "$download"/cpp-httplib_*.dsc "$HTTPLIB_CACHE/src" >/dev/null; }; then
    echo "ERROR: could not fetch Debian's cpp-httplib source package${version:+ $version}." >&2
    echo "       Check the network connection to the machine's apt sources (and, when the installed" >&2
    echo "       libcpp-httplib-dev is older than the archive's, upgrade it), then run this again." >&2
    exit 1
  fi
  # dpkg-source leaves a copy of the upstream tarball beside the unpacked tree.
  $SUDO rm -rf "${download:?}" "${HTTPLIB_CACHE:?}"/cpp-httplib_*.orig.tar.*
  # The source package's header holds the implementation; a declarations-only
  # header would build but fail to link.
  if ! grep -q '^inline ClientImpl::ClientImpl' "$HTTPLIB_CACHE/src/httplib.h"; then
    echo "ERROR: the unpacked httplib.h is not the whole header-only cpp-httplib." >&2
    $SUDO rm -rf "${HTTPLIB_CACHE:?}/src"
    exit 1
  fi
fi
