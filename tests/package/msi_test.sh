#!/usr/bin/env bash
# The MSI under Wine's msiexec, in a fresh Wine prefix of its own, against one
# simulated switch (127.0.0.150:8000; the agent listens on 127.0.0.151:9750):
#   1. silent install (Tools only): the files, the shortcut, the installed
#      programs' entry, no service; the installed zentrova-cli's version and
#      a status query of the switch through it;
#   2. uninstall, then ADDLOCAL=Tools,Agent without a configuration: the
#      service registered with its command line quoted, not started; a start
#      ends once, stopped with exit code 0, and says what to do;
#   3. uninstall (the service gone), then ADDLOCAL=ALL AGENTCONFIG=...: the
#      configuration copied, the service running, /metrics with the switch;
#   4. an upgrade to a package one version higher (made here from the same
#      programs), without ADDLOCAL: one entry, the agent kept and running
#      again, the edited settings, defaults and agent configuration kept; the
#      older package refused over it;
#   5. uninstall: programs, shortcut, entry and service gone, the users'
#      files kept.
#
#   msi_test.sh BUILD_DIR SIMULATOR WORK_DIR
set -uo pipefail
BUILD=$1 SIM=$2 WORK=$3
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$ROOT/scripts/wine-env.sh"
source "$ROOT/scripts/simulators-lib.sh"
# A fresh prefix of the test's own: nothing of the tree's prefix is seen.
export WINEPREFIX="$WORK/prefix"

SWITCH=127.0.0.150 AGENT=127.0.0.151:9750
VERSION="$(sed -n 's/^ZENTROVA_VERSION:STRING=//p' "$BUILD/CMakeCache.txt")"
# One higher in the third field: Windows Installer compares only the first three.
IFS=. read -r major minor patch tweak <<<"$VERSION"
NEXT="$major.$minor.$((patch + 1)).$tweak"
MSI="$BUILD/Zentrova-$VERSION-x64.msi"
NEXT_MSI="$WORK/Zentrova-$NEXT-x64.msi"
SERVICE_KEY='HKLM\System\CurrentControlSet\Services\ZentrovaAgent'
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
APP="$WINEPREFIX/drive_c/Program Files/Zentrova"
WIN_APP='C:\Program Files\Zentrova'
# Wine puts the per-machine Start menu's shortcuts in the user's (docs/wine.md).
SHORTCUT="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Velmora PoE HUB ツール.lnk"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
# Services inherit the callers' pipes (docs/wine.md): never read a Wine
# command's output through one, always through a file.
wine_out() { wine "$@" </dev/null >"$WORK/out" 2>/dev/null; local rc=$?; tr -d '\r' <"$WORK/out"; return $rc; }
# msiexec's exit code reaches the shell as 8 bits under Wine (1603 as 67).
msiexec_run() { # msiexec_run LOGNAME ARG...
  local log=$1
  shift
  wine msiexec "$@" /qn /l*v "$(winepath -w "$WORK/$log.log" 2>/dev/null </dev/null)" </dev/null >"$WORK/$log.out" 2>&1
}
msi_log() { iconv -f CP932 -t UTF-8 "$WORK/$1.log" 2>/dev/null | tr -d '\r'; }
service_state() { wine_out sc query ZentrovaAgent | sed -n 's/^ *STATE *: [0-9]* *//p'; }
wait_state() { # wait_state STATE SECONDS
  for _ in $(seq 1 "$2"); do
    [ "$(service_state)" = "$1" ] && return 0
    sleep 1
  done
  return 1
}
entries() { wine_out reg query "$UNINSTALL_KEY" /s | grep -c '^ *DisplayName *REG_SZ *Zentrova$'; }
warnings() { grep -ac 'warn:eventlog:ReportEventW L"not started: no configuration' "$WORK/services.err"; }

rm -rf "${WORK:?}" && mkdir -p "$WORK/site"
sim_pid="" keeper=""
cleanup() {
  exec 7>&-
  [ -n "$keeper" ] && { timeout 10 tail --pid="$keeper" -f /dev/null || kill "$keeper" 2>/dev/null; }
  wineserver -k 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
}
trap cleanup EXIT

echo "==> A fresh Wine prefix in $WINEPREFIX"
wineboot -i >/dev/null 2>&1
# Without this wait a service created by the installation may vanish (1060)
# or refuse to start (1055) for a few seconds.
wineserver -w
# One ordinary Wine process keeps the Wine server (and the services) alive;
# the services inherit its standard error, where Wine's event log stub writes
# the agent's entries (docs/wine.md): warnings only, so that they can be counted.
export WINEDEBUG=-all,warn+eventlog
mkfifo "$WORK/keeper"
wine cmd /c "echo up& set /p x=" <"$WORK/keeper" >"$WORK/keeper.out" 2>"$WORK/services.err" &
keeper=$!
exec 7>"$WORK/keeper"
# It must be the Wine server's first process, whose standard error the
# services inherit: nothing else of Wine starts until it runs.
for _ in $(seq 1 60); do
  grep -q up "$WORK/keeper.out" 2>/dev/null && break
  sleep 0.5
done
grep -q up "$WORK/keeper.out" || { echo "the keeping Wine process did not start" >&2; exit 1; }

PASSWORD="$(sim_defaults_password "$ROOT/settings/Zentrova.defaults.ini")"
sim_launch "$SIM" "$SWITCH:8000" "$WORK/switch.log" --ports 24 --user admin <<<"$PASSWORD" || exit 1
sim_pid=$SIM_LAUNCHED_PID
sim_wait_ready "$SWITCH:8000" "$WORK/switch.log" "$sim_pid" || exit 1

echo "==> The package one version higher ($NEXT), from the same programs"
"$ROOT/package/make-msi.sh" "$NEXT_MSI" "$NEXT" "$BUILD/Zentrova.exe" "$BUILD/zentrova-cli.exe" \
  "$BUILD/zentrova-agent.exe" "$BUILD/HCNetSDK.dll" "$BUILD/package/ZentrovaSetup.dll" "$BUILD/package/README.txt" \
  >"$WORK/make-next.log" 2>&1 || { cat "$WORK/make-next.log" >&2; exit 1; }

# ---- 1. silent install: Tools --------------------------------------------
msiexec_run install /i "$(winepath -w "$MSI" 2>/dev/null </dev/null)"
check "install: exit 0" [ $? -eq 0 ]
expected="$(printf '%s\n' LICENSE.txt README.txt Zentrova.defaults.ini Zentrova.exe Zentrova.ini zentrova-cli.exe \
  simulator-library/HCNetSDK.dll simulator-library/README.txt examples/Zentrova.agent.ini \
  examples/prometheus/prometheus.yml \
  examples/prometheus/zentrova-alerts.yml examples/prometheus/zentrova-alerts.test.yml | LC_ALL=C sort)"
actual="$(cd "$APP" && find . -type f | sed 's#^\./##' | LC_ALL=C sort)"
[ "$actual" = "$expected" ] && pass "install: the files of Tools, nothing else" ||
  { fail "install: the files"; diff <(echo "$expected") <(echo "$actual") >&2; }
check "install: the programs are the tree's" cmp -s "$APP/Zentrova.exe" "$BUILD/Zentrova.exe"
check "install: Zentrova.ini is empty" [ ! -s "$APP/Zentrova.ini" ]
check "install: the Start menu shortcut \"Velmora PoE HUB ツール\"" [ -f "$SHORTCUT" ]
check "install: the shortcut points to Zentrova.exe" grep -aq 'Zentrova\.exe' "$SHORTCUT"
entry="$(wine_out reg query "$UNINSTALL_KEY" /s | awk '/^HKEY/ {key=$0} /DisplayName +REG_SZ +Zentrova$/ {print key}')"
values="$(wine_out reg query "$entry")"
for pattern in "DisplayName +REG_SZ +Zentrova$" "DisplayVersion +REG_SZ +$VERSION$" \
  "Publisher +REG_SZ +the Zentrova developers$" \
  "UninstallString +REG_EXPAND_SZ +MsiExec.exe /X\{"; do
  grep -Eq "^ *$pattern" <<<"$values" && pass "installed programs: $pattern" || fail "installed programs: no $pattern"
done
# The folder: Windows publishes the property as the entry's InstallLocation;
# Wine leaves that value empty (docs/wine.md).
check "install: the folder for the entry (ARPINSTALLLOCATION)" \
  grep -q '^Property(S): ARPINSTALLLOCATION = C:\\Program Files\\Zentrova\\$' <<<"$(msi_log install)"
check "install: one entry in the installed programs" [ "$(entries)" -eq 1 ]
wine_out reg query "$SERVICE_KEY" >/dev/null && fail "install without Agent registered the service" ||
  pass "install without Agent: no service"

version="$(wine_out "$APP/zentrova-cli.exe" --version)"
check "zentrova-cli --version: zentrova-cli $VERSION ($version)" [ "$version" = "zentrova-cli $VERSION" ]
# The device library is the administrator's to place: here the simulator's.
cp "$APP/simulator-library/HCNetSDK.dll" "$APP/"
status="$(wine_out "$APP/zentrova-cli.exe" --address "$SWITCH" --format json status 1)"
rc=$?
python3 - "$status" <<'PY' && [ $rc -eq 0 ] && pass "status 1 through the installed programs" ||
import json, sys
answer = json.loads(sys.argv[1])
assert answer["port"] == 1 and answer["linkState"] in ("up", "down") and answer["portFailure"], answer
PY
  { fail "status 1 through the installed programs: exit $rc"; echo "$status" >&2; }
check "the switch saw the status query of port 1" grep -q 'portState/1' "$WORK/switch.log"

# ---- 2. the agent without a configuration --------------------------------
msiexec_run uninstall-1 /x "$(winepath -w "$MSI" 2>/dev/null </dev/null)"
check "uninstall of Tools: exit 0" [ $? -eq 0 ]
msiexec_run agent-alone /i "$(winepath -w "$MSI" 2>/dev/null </dev/null)" ADDLOCAL=Tools,Agent
check "install ADDLOCAL=Tools,Agent: exit 0" [ $? -eq 0 ]
image="$(wine_out reg query "$SERVICE_KEY" | sed -n 's/^ *ImagePath *REG_[A-Z_]* *//p')"
check "the service's command line, quoted: $image" [ "$image" = "\"$WIN_APP\\zentrova-agent.exe\" run --service --config \"$WIN_APP\\Zentrova.agent.ini\"" ]
values="$(wine_out reg query "$SERVICE_KEY")"
check "own process, automatic start, LocalSystem" grep -Eq '^ *Start +REG_DWORD +0x2$' <<<"$values"
grep -Eq '^ *Type +REG_DWORD +0x10$' <<<"$values" && grep -Eq '^ *ObjectName +REG_SZ +LocalSystem$' <<<"$values" ||
  fail "the service's type or account"
check "the event log source" grep -q 'zentrova-agent.exe' <<<"$(wine_out reg query 'HKLM\System\CurrentControlSet\Services\EventLog\Application\ZentrovaAgent')"
check "without a configuration the service is not started" [ "$(service_state)" = STOPPED ]
check "the installation log says why" grep -q 'FinishAgent: the service ZentrovaAgent is registered, not started: no configuration' <<<"$(msi_log agent-alone)"
before=$(warnings)
wine_out sc start ZentrovaAgent >/dev/null
check "a start without a configuration ends: STOPPED" wait_state STOPPED 20
# Longer than the first restart delay (10 s): still stopped, no new start.
sleep 12
query="$(wine_out sc query ZentrovaAgent)"
check "still STOPPED, exit code 0 (restart on failure never acts on it)" \
  grep -Eq 'STATE *: 1 *STOPPED' <<<"$query"
grep -Eq 'WIN32_EXIT_CODE *: 0 ' <<<"$query" || { fail "the service's exit code"; echo "$query" >&2; }
check "one event log entry saying what to do, for the one start" [ "$(($(warnings) - before))" -eq 1 ]

# ---- 3. the agent with AGENTCONFIG ----------------------------------------
msiexec_run uninstall-2 /x "$(winepath -w "$MSI" 2>/dev/null </dev/null)"
check "uninstall: exit 0" [ $? -eq 0 ]
wine_out reg query "$SERVICE_KEY" >/dev/null && fail "uninstall left the service" || pass "uninstall: the service removed"
[ ! -e "$APP/zentrova-agent.exe" ] && pass "uninstall: the agent removed" || fail "uninstall left zentrova-agent.exe"
printf '[Agent]\r\nListen=%s\r\nInterval=1\r\n\r\n[Switch hall]\r\nAddress=%s\r\nModel=24\r\nLogin_ID=admin\r\nLogin_Passwd=%s\r\n' \
  "$AGENT" "$SWITCH" "$PASSWORD" >"$WORK/site/agent.ini"
mkdir -p "$WINEPREFIX/drive_c/site" && cp "$WORK/site/agent.ini" "$WINEPREFIX/drive_c/site/agent.ini"
msiexec_run agent /i "$(winepath -w "$MSI" 2>/dev/null </dev/null)" ADDLOCAL=ALL 'AGENTCONFIG=C:\site\agent.ini'
check "install ADDLOCAL=ALL AGENTCONFIG=...: exit 0" [ $? -eq 0 ]
check "the configuration copied beside the agent" cmp -s "$WORK/site/agent.ini" "$APP/Zentrova.agent.ini"
check "the installation log: copied, restricted, started" grep -q 'FinishAgent: started the service ZentrovaAgent' <<<"$(msi_log agent)"
check "the service runs" wait_state RUNNING 20
image="$(wine_out reg query "$SERVICE_KEY" | sed -n 's/^ *ImagePath *REG_[A-Z_]* *//p')"
check "the command line quoted" [ "${image:0:1}" = '"' ]
metrics=""
for _ in $(seq 1 30); do
  metrics="$(curl -s --max-time 2 "http://$AGENT/metrics")"
  grep -q '^zentrova_switch_up{switch="hall"} 1$' <<<"$metrics" && break
  sleep 1
done
check "/metrics answered with the configured switch" grep -q '^zentrova_switch_up{switch="hall"} 1$' <<<"$metrics"

# ---- 4. the upgrade -------------------------------------------------------
printf '[PoE_HUB]\r\nIP_Address=%s\r\n[PortNames %s]\r\nPort1=入口カメラ\r\n' "$SWITCH" "$SWITCH" | iconv -t CP932 >"$APP/Zentrova.ini"
printf '; edited by the administrator\r\n' >>"$APP/Zentrova.defaults.ini"
printf '; edited after the installation\r\n' >>"$APP/Zentrova.agent.ini"
for f in Zentrova.ini Zentrova.defaults.ini Zentrova.agent.ini; do cp "$APP/$f" "$WORK/site/$f.before"; done
msiexec_run upgrade /i "$(winepath -w "$NEXT_MSI" 2>/dev/null </dev/null)"
check "upgrade to $NEXT: exit 0" [ $? -eq 0 ]
check "upgrade: one entry in the installed programs" [ "$(entries)" -eq 1 ]
check "upgrade: the entry says $NEXT" grep -Eq "DisplayVersion +REG_SZ +$NEXT$" <<<"$(wine_out reg query "$UNINSTALL_KEY" /s)"
for f in Zentrova.ini Zentrova.defaults.ini Zentrova.agent.ini; do
  check "upgrade kept the edited $f" cmp -s "$WORK/site/$f.before" "$APP/$f"
done
check "upgrade kept the agent" [ -f "$APP/zentrova-agent.exe" ]
check "upgrade: the service runs again" wait_state RUNNING 20
msiexec_run downgrade /i "$(winepath -w "$MSI" 2>/dev/null </dev/null)"
rc=$?
check "the older package refused over the newer (exit $rc)" [ $rc -ne 0 ]
# Stopped by its launch condition (the message is the tables test's: Wine
# writes it to no log under /qn).
grep -q 'LaunchConditions' <<<"$(msi_log downgrade)" && ! grep -q 'InstallFiles' <<<"$(msi_log downgrade)" &&
  pass "refused at its launch conditions, nothing installed" || fail "the older package went past its launch conditions"
check "still one entry, $NEXT" grep -Eq "DisplayVersion +REG_SZ +$NEXT$" <<<"$(wine_out reg query "$UNINSTALL_KEY" /s)"

# ---- 5. uninstall ---------------------------------------------------------
journal_before=$([ -f "$APP/Zentrova.journal.jsonl" ] && echo yes)
msiexec_run uninstall-3 /x "$(winepath -w "$NEXT_MSI" 2>/dev/null </dev/null)"
check "uninstall: exit 0" [ $? -eq 0 ]
for f in Zentrova.exe zentrova-cli.exe zentrova-agent.exe README.txt simulator-library/HCNetSDK.dll; do
  [ ! -e "$APP/$f" ] || fail "uninstall left $f"
done
check "uninstall: the shortcut removed" [ ! -e "$SHORTCUT" ]
check "uninstall: no entry in the installed programs" [ "$(entries)" -eq 0 ]
wine_out reg query "$SERVICE_KEY" >/dev/null && fail "uninstall left the service" || pass "uninstall: the service removed"
for f in Zentrova.ini Zentrova.defaults.ini Zentrova.agent.ini; do
  check "uninstall kept $f" cmp -s "$WORK/site/$f.before" "$APP/$f"
done
check "the agent wrote its journal" [ "$journal_before" = yes ]
check "uninstall kept the journal" [ -f "$APP/Zentrova.journal.jsonl" ]

echo "$failures failure(s)"
[ $failures -eq 0 ]
