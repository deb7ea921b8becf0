#!/usr/bin/env bash
# Checks the release package of a built Windows tree:
#   1. makes Zentrova-<version>-win64.zip with cpack (into a scratch folder),
#   2. unpacks it and checks its file list and files,
#   3. copies simulator-library/HCNetSDK.dll beside the unpacked Zentrova.exe,
#      writes a Zentrova.ini that points at 127.0.0.51, starts a switch
#      simulator there with the package's default password, and runs the
#      unpacked exe under Wine: main window, one status query of port 1,
#      the exit question; then checks what the tool wrote to Zentrova.ini.
# Exits non-zero on any problem.
#
#   scripts/check-package.sh [--ctest] [--sim SIMULATOR] [BUILD_DIR]
#
# BUILD_DIR: the Windows tree (default $ZENTROVA_BUILD_DIR, else build), built
# by scripts/build.sh. Alone, the script runs Wine in its own virtual X server
# with a fresh Wine server (stopped before and after). With --ctest it uses the
# X display and Wine server of the CTest run, as ./test provides them.
# Loopback only: 127.0.0.51 port 8000.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

ADDRESS=127.0.0.51
PORT=8000

mode=alone
inner=0
SIM=""
B=""
while [ $# -gt 0 ]; do
  case "$1" in
  --ctest) mode=ctest ;;
  --in-xvfb) inner=1 ;;  # the script itself, started again under xvfb-run
  --sim)
    [ $# -ge 2 ] || { echo "check-package: --sim needs a path" >&2; exit 2; }
    SIM=$2
    shift
    ;;
  -*) echo "usage: $0 [--ctest] [--sim SIMULATOR] [BUILD_DIR]" >&2; exit 2 ;;
  *) B=$1 ;;
  esac
  shift
done
B="${B:-${ZENTROVA_BUILD_DIR:-build}}"
case "$B" in /*) ;; *) B="$ROOT/$B" ;; esac
B="$(realpath -m "$B")"

fail() {
  echo "check-package: FAILED: $*" >&2
  exit 1
}
step() { echo "==> $*"; }

[ -f "$B/CPackConfig.cmake" ] || fail "$B is not a configured Windows tree (run scripts/build.sh)"
if [ -z "$SIM" ]; then
  SIM="$(sed -n 's/^ZENTROVA_SWITCH_SIM:FILEPATH=//p' "$B/CMakeCache.txt")"
fi
[ -n "$SIM" ] && [ -x "$SIM" ] || fail "no switch simulator at '$SIM' (scripts/build.sh builds it)"
DRIVE="$B/driver/zentrova-drive.exe"
[ -f "$DRIVE" ] || fail "$DRIVE is missing (scripts/build.sh builds it)"

# One Wine prefix per tree.
export WINEPREFIX="${WINEPREFIX:-$B/wineprefix}"
# shellcheck source=scripts/wine-env.sh
source "$ROOT/scripts/wine-env.sh"
# shellcheck source=scripts/simulators-lib.sh
source "$ROOT/scripts/simulators-lib.sh"

if [ "$mode" = alone ] && [ $inner -eq 0 ]; then
  "$ROOT/scripts/wine-prefix.sh"
  # A Wine server left over from an X display that has gone cannot create
  # windows any more: a fresh one for this X server, stopped afterwards.
  wineserver -k 2>/dev/null || true
  rc=0
  xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --in-xvfb --sim "$SIM" "$B" || rc=$?
  wineserver -k 2>/dev/null || true
  exit $rc
fi
[ -n "${DISPLAY:-}" ] || fail "no X display: run under xvfb-run -a (./test does), or without --ctest"
"$ROOT/scripts/wine-prefix.sh" --ready || fail "no Wine prefix in $WINEPREFIX (run scripts/wine-prefix.sh)"

TMP="$(mktemp -d "${TMPDIR:-/tmp}/zentrova-package.XXXXXX")"
SIM_PID=""
cleanup() {
  if [ -n "$SIM_PID" ] && kill -0 "$SIM_PID" 2>/dev/null; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
  rm -rf "$TMP"
}
trap cleanup EXIT

# --- 1. the zip -------------------------------------------------------------
VERSION="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$B/CPackConfig.cmake")"
[ -n "$VERSION" ] || fail "no CPACK_PACKAGE_VERSION in $B/CPackConfig.cmake"
NAME="Zentrova-$VERSION-win64"
step "Making $NAME.zip with cpack"
if ! cpack --config "$B/CPackConfig.cmake" -B "$TMP/cpack" >"$TMP/cpack.log" 2>&1; then
  cat "$TMP/cpack.log" >&2
  fail "cpack failed"
fi
ZIP="$TMP/cpack/$NAME.zip"
[ -f "$ZIP" ] || { cat "$TMP/cpack.log" >&2; fail "cpack made no $NAME.zip"; }

# --- 2. its files -----------------------------------------------------------
step "Checking the files in the zip"
expected="$(printf '%s\n' \
  "$NAME/LICENSE.txt" "$NAME/README.txt" "$NAME/Zentrova.defaults.ini" "$NAME/Zentrova.exe" "$NAME/zentrova-cli.exe" \
  "$NAME/zentrova-agent.exe" \
  "$NAME/simulator-library/HCNetSDK.dll" "$NAME/simulator-library/README.txt" \
  "$NAME/examples/Zentrova.agent.ini" \
  "$NAME/examples/prometheus/prometheus.yml" "$NAME/examples/prometheus/zentrova-alerts.yml" \
  "$NAME/examples/prometheus/zentrova-alerts.test.yml" | LC_ALL=C sort)"
actual="$(unzip -Z1 "$ZIP" | grep -v '/$' | LC_ALL=C sort)"
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") | sed 's/^/    /' >&2 || true
  fail "the zip's file list differs from the expected one (< expected, > in the zip)"
fi
mkdir -p "$TMP/unpacked"
unzip -q "$ZIP" -d "$TMP/unpacked"
APP="$TMP/unpacked/$NAME"

cmp -s "$APP/Zentrova.exe" "$B/Zentrova.exe" || fail "the zip's Zentrova.exe is not the tree's"
cmp -s "$APP/zentrova-agent.exe" "$B/zentrova-agent.exe" || fail "the zip's zentrova-agent.exe is not the tree's"
cmp -s "$APP/simulator-library/HCNetSDK.dll" "$B/HCNetSDK.dll" || fail "the zip's simulator library is not the tree's HCNetSDK.dll"
cmp -s "$APP/Zentrova.defaults.ini" "$ROOT/settings/Zentrova.defaults.ini" || fail "Zentrova.defaults.ini differs from settings/"
cmp -s "$APP/LICENSE.txt" "$ROOT/LICENSE" || fail "LICENSE.txt differs from LICENSE"
cmp -s "$APP/examples/Zentrova.agent.ini" "$ROOT/examples/Zentrova.agent.ini" ||
  fail "examples/Zentrova.agent.ini differs from the tree's"
for example in prometheus.yml zentrova-alerts.yml zentrova-alerts.test.yml; do
  cmp -s "$APP/examples/prometheus/$example" "$ROOT/examples/prometheus/$example" ||
    fail "examples/prometheus/$example differs from the tree's"
done
grep -q '^MIT License' "$APP/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"

# A 64-bit Windows program, statically linked: no MinGW run-time DLL, and the
# device library loaded at run time, not imported.
OBJDUMP=x86_64-w64-mingw32-objdump
headers="$(LC_ALL=C $OBJDUMP -p "$APP/Zentrova.exe")" || fail "Zentrova.exe is not a PE file"
grep -q 'file format pei-x86-64' <<<"$headers" || fail "Zentrova.exe is not a 64-bit Windows program"
grep -qE '^Subsystem[[:space:]]+0*2[[:space:]]' <<<"$headers" || fail "Zentrova.exe is not a GUI program"
imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")"
if grep -iqE '^(libstdc\+\+|libgcc|libwinpthread|HCNetSDK)' <<<"$imports"; then
  fail "Zentrova.exe imports $(grep -iE '^(libstdc|libgcc|libwinpthread|HCNetSDK)' <<<"$imports" | tr '\n' ' ')"
fi
grep -qi 'NET_DVR_Login_V40' "$APP/simulator-library/HCNetSDK.dll" || fail "simulator-library/HCNetSDK.dll lacks the library's exports"

# The notes: UTF-8 with a byte-order mark and CRLF line ends, for Notepad.
for f in README.txt simulator-library/README.txt; do
  [ "$(head -c 3 "$APP/$f" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$f does not start with a UTF-8 byte-order mark"
  iconv -f UTF-8 -t UTF-8 "$APP/$f" >/dev/null 2>&1 || fail "$f is not valid UTF-8"
  bare="$(LC_ALL=C grep -c -v $'\r$' "$APP/$f" || true)"
  [ "$bare" = 0 ] || fail "$f has $bare lines without CRLF"
done
for word in Zentrova.ini Zentrova.defaults.ini HCNetSDK.dll DPAPI Wine LICENSE.txt simulator-library 設定 パスワード; do
  grep -qF "$word" "$APP/README.txt" || fail "README.txt does not mention $word"
done
grep -qF '[English]' "$APP/README.txt" && grep -qF '[日本語]' "$APP/README.txt" || fail "README.txt lacks its Japanese or English part"
grep -qiF 'not for real switches' "$APP/simulator-library/README.txt" || fail "the simulator library's note does not say it is not for real switches"

PASSWORD="$(sim_defaults_password "$APP/Zentrova.defaults.ini")"
[ -n "$PASSWORD" ] || fail "Zentrova.defaults.ini has no Login_Passwd in its [PoE_HUB] section"
echo "    $(wc -l <<<"$actual") files, as expected"

# --- 3. the unpacked tool under Wine -----------------------------------------
step "Starting a switch simulator on $ADDRESS:$PORT"
sim_launch "$SIM" "$ADDRESS:$PORT" "$TMP/simulator.log" --ports 24 --user admin <<<"$PASSWORD"
SIM_PID=$SIM_LAUNCHED_PID
sim_wait_ready "$ADDRESS:$PORT" "$TMP/simulator.log" "$SIM_PID" || fail "the simulator does not listen on $ADDRESS:$PORT"

step "Running the unpacked Zentrova.exe under Wine (display $DISPLAY)"
cp "$APP/simulator-library/HCNetSDK.dll" "$APP/"
# The tool's built-in address is never contacted: the settings name the simulator.
# No password: the tool offers the package's default one.
printf '[PoE_HUB]\r\nIP_Address=%s\r\nLogin_ID=admin\r\n' "$ADDRESS" >"$APP/Zentrova.ini"
WINDOWS_EXE="Z:$(sed 's#/#\\#g' <<<"$APP/Zentrova.exe")"
rc=0
wine "$DRIVE" start "$WINDOWS_EXE" wait 60 status 1 exit >"$TMP/check.log" 2>&1 || rc=$?
sed 's/^/    /' "$TMP/check.log"
[ $rc -eq 0 ] || fail "the unpacked tool did not work (zentrova-drive: code $rc); the simulator's log:
$(sed 's/^/    /' "$TMP/simulator.log")"
grep -q 'the tool ended with exit code 0' "$TMP/check.log" || fail "zentrova-drive did not see the tool end normally"

# The query saved the settings: the address as given, the password protected.
INI="$(tr -d '\r' <"$APP/Zentrova.ini")"
grep -qx "IP_Address=$ADDRESS" <<<"$INI" || fail "Zentrova.ini lost its address"
grep -qx "Login_ID=admin" <<<"$INI" || fail "Zentrova.ini lost its login ID"
grep -qE '^Login_Passwd=DPAPI:[A-Za-z0-9+/=]+$' <<<"$INI" || fail "Zentrova.ini holds no protected password after the query"
# The password goes to grep as a pattern file, not on its command line.
if grep -qF -f <(printf '%s\n' "$PASSWORD") "$APP/Zentrova.ini"; then fail "Zentrova.ini holds the password in plain text"; fi
grep -q 'portState/1' "$TMP/simulator.log" || fail "the simulator saw no status query of port 1"

step "Package check passed: $NAME.zip"
