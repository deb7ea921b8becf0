#!/usr/bin/env bash
# The agent as a Windows service under Wine's service manager, against one
# simulated switch (127.0.0.91): set-password, install (the service's
# registry entries and the event log source), start, /metrics scraped with
# curl and checked by promtool, a real Prometheus server scraping it (its
# query API must return the samples), stop (the endpoint closes), uninstall
# (the entries are gone).
#
#   service_test.sh BUILD_DIR SIMULATOR WORK_DIR
#
# Addresses: the switch 127.0.0.91:8000, the agent 127.0.0.92:9750,
# Prometheus 127.0.0.93:9090, loopback only, in a network namespace of the
# test's own: run it through tests/agent/own-network.sh (CTest does), which
# also starts the Wine server inside that namespace.
set -uo pipefail
BUILD=$1 SIM=$2 WORK=$3
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$ROOT/scripts/simulators-lib.sh"
[ "$(ip -o link | wc -l)" -eq 1 ] ||
  { echo "service_test: not in a network namespace of its own (run it through tests/agent/own-network.sh)" >&2; exit 1; }

PASSWORD='Svc#Pw91'  # the test's own switch password: only ever on standard input
SWITCH=127.0.0.91 AGENT=127.0.0.92:9750 PROMETHEUS=127.0.0.93:9090
KEY='HKLM\System\CurrentControlSet\Services\ZentrovaAgent'
SOURCE_KEY='HKLM\System\CurrentControlSet\Services\EventLog\Application\ZentrovaAgent'

# shellcheck source=tests/agent/checks.sh
source "$ROOT/tests/agent/checks.sh"
quiet_wine() { wine "$@" 2> >(grep -av 'wine32\|multiarch\|dpkg --add\|apt-get install' >&2); }

rm -rf "${WORK:?}" && mkdir -p "$WORK/case" "$WORK/prometheus"
cp "$BUILD/zentrova-agent.exe" "$BUILD/HCNetSDK.dll" "$WORK/case/"
CONFIG="$WORK/case/Zentrova.agent.ini"
WIN_CONFIG="Z:$(echo "$CONFIG" | tr / '\\')"
printf '; the service test'"'"'s site\r\n[Agent]\r\nListen=%s\r\nInterval=1\r\n\r\n[Switch svc] ; the only one\r\nAddress=%s\r\nModel=24\r\nLogin_ID=admin\r\nLogin_Passwd=typed by hand ; replaced\r\nPort3.Name=hall camera\r\n' \
  "$AGENT" "$SWITCH" >"$CONFIG"

keeper="" sim_pid="" prom_pid=""
cleanup() {
  quiet_wine "$WORK/case/zentrova-agent.exe" uninstall >/dev/null 2>&1 || true
  [ -n "$prom_pid" ] && kill "$prom_pid" 2>/dev/null && wait "$prom_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  exec 7>&-
  [ -n "$keeper" ] && { timeout 10 tail --pid="$keeper" -f /dev/null || kill "$keeper" 2>/dev/null; }
}
trap cleanup EXIT

# Wine runs services as system processes, which do not keep the Wine server
# alive: when the last other Wine process ends, the server stops and takes the
# service with it, and the next Wine command starts the automatic services
# again (docs/wine.md). One ordinary Wine process waits on a pipe meanwhile.
mkfifo "$WORK/keeper"
wine cmd /c "set /p x=" <"$WORK/keeper" >/dev/null 2>&1 &
keeper=$!
exec 7>"$WORK/keeper"  # closed at the end: cmd reads the end of its input and ends

sim_launch "$SIM" "$SWITCH:8000" "$WORK/switch.log" <<<"$PASSWORD" || exit 1
sim_pid=$SIM_LAUNCHED_PID
sim_wait_ready "$SWITCH:8000" "$WORK/switch.log" "$sim_pid" || exit 1

# ---- set-password ----------------------------------------------------------
before=$(cat "$CONFIG")
out=$(printf '%s\n' "$PASSWORD" | quiet_wine "$WORK/case/zentrova-agent.exe" set-password svc --config "$WIN_CONFIG")
rc=$?
[ $rc -eq 0 ] && pass "set-password: exit 0" || fail "set-password: exit $rc ($out)"
grep -q "$PASSWORD" "$CONFIG" && fail "the password is in the file in clear"
grep -q "$PASSWORD" <<<"$out" && fail "set-password printed the password"
expected=$(sed 's/^Login_Passwd=typed by hand ; replaced\r$/Login_Passwd=@ ; replaced\r/' <<<"$before")
actual=$(sed 's/^Login_Passwd=DPAPI-MACHINE:[A-Za-z0-9+\/=]* ; replaced\r$/Login_Passwd=@ ; replaced\r/' "$CONFIG")
[ "$expected" = "$actual" ] && pass "set-password: only the value changed, CRLF and comments kept" ||
  { fail "set-password changed more than the value"; diff <(echo "$expected") <(echo "$actual") | cat -A >&2; }
# The test's user is Japanese: the line comes in Japanese, in code page 932.
out=$(printf 'x\n' | quiet_wine "$WORK/case/zentrova-agent.exe" set-password nosuch --config "$WIN_CONFIG" 2>&1 |
  iconv -f CP932 -t UTF-8; exit "${PIPESTATUS[1]}")
rc=$?
[ $rc -eq 2 ] && grep -q "^zentrova-agent: \[Switch nosuch\] がありません: " <<<"$out" &&
  pass "set-password of an unknown switch: exit 2" ||
  fail "set-password of an unknown switch: exit $rc ($out)"

# ---- install ---------------------------------------------------------------
out=$(quiet_wine "$WORK/case/zentrova-agent.exe" install --config "$WIN_CONFIG" 2>&1)
rc=$?
[ $rc -eq 0 ] && pass "install: exit 0" || fail "install: exit $rc ($out)"
entries=$(quiet_wine reg query "$KEY" | tr -d '\r')
grep -q "ImagePath    REG_SZ    \"Z:.*\\\\zentrova-agent.exe\" run --service --config \"$(sed 's/\\/\\\\/g' <<<"$WIN_CONFIG")\"" <<<"$entries" &&
  grep -q "Start    REG_DWORD    0x2$" <<<"$entries" && grep -q "Type    REG_DWORD    0x10$" <<<"$entries" &&
  pass "install: own process, automatic start, the full paths quoted" ||
  { fail "install: the service's entries"; echo "$entries" >&2; }
grep -q "EventMessageFile    REG_EXPAND_SZ    Z:.*\\\\zentrova-agent.exe" <<<"$(quiet_wine reg query "$SOURCE_KEY" | tr -d '\r')" &&
  pass "install: event log source registered" || fail "install: no event log source"

# ---- start, scrape ---------------------------------------------------------
quiet_wine sc start ZentrovaAgent >/dev/null || fail "sc start"
metrics=""
for _ in $(seq 1 60); do
  metrics=$(curl -s --max-time 2 "http://$AGENT/metrics")
  grep -q '^zentrova_switch_up{switch="svc"} 1$' <<<"$metrics" && break
  sleep 1
done
grep -q '^zentrova_switch_up{switch="svc"} 1$' <<<"$metrics" && pass "the service scans: zentrova_switch_up 1" ||
  { fail "no zentrova_switch_up 1 from the service in 60 s"; head -20 <<<"$metrics" >&2; }
[ "$(grep -c '^zentrova_port_link_up{' <<<"$metrics")" -eq 24 ] && pass "24 ports" || fail "not 24 port rows"
grep -q 'name="hall camera"' <<<"$metrics" && pass "port names from the configuration" || fail "no port name"
promtool check metrics <<<"$metrics" && pass "promtool check metrics" || fail "promtool check metrics"
state=$(quiet_wine sc query ZentrovaAgent | tr -d '\r' | grep STATE)
grep -q RUNNING <<<"$state" && pass "sc query: RUNNING" || fail "sc query: $state"

# ---- a real Prometheus server scrapes the service --------------------------
cat >"$WORK/prometheus/prometheus.yml" <<YAML
global: {scrape_interval: 1s, evaluation_interval: 1s}
rule_files: ["$ROOT/examples/prometheus/zentrova-alerts.yml"]
scrape_configs:
  - job_name: zentrova-agent
    static_configs: [{targets: ["$AGENT"]}]
YAML
prometheus --config.file="$WORK/prometheus/prometheus.yml" --storage.tsdb.path="$WORK/prometheus/data" \
  --web.listen-address="$PROMETHEUS" >"$WORK/prometheus/log" 2>&1 &
prom_pid=$!
answer=""
for _ in $(seq 1 60); do
  answer=$(curl -s --max-time 2 "http://$PROMETHEUS/api/v1/query?query=zentrova_switch_up")
  grep -q '"switch":"svc"' <<<"$answer" && grep -q '"1"\]' <<<"$answer" && break
  sleep 1
done
python3 - "$answer" <<'PY' && pass "Prometheus's query API returns zentrova_switch_up 1" || { fail "Prometheus's answer"; echo "$answer" >&2; tail -20 "$WORK/prometheus/log" >&2; }
import json, sys
answer = json.loads(sys.argv[1])
results = answer["data"]["result"]
assert answer["status"] == "success", answer
assert [(r["metric"]["switch"], r["metric"]["job"], r["value"][1]) for r in results] == [("svc", "zentrova-agent", "1")], results
PY
count=$(curl -s --max-time 2 "http://$PROMETHEUS/api/v1/query?query=count(zentrova_port_link_up)" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["result"][0]["value"][1])' 2>/dev/null)
[ "$count" = "24" ] && pass "Prometheus holds 24 port series" || fail "Prometheus holds $count port series"
kill "$prom_pid"; wait "$prom_pid" 2>/dev/null; prom_pid=""

# ---- stop, uninstall -------------------------------------------------------
quiet_wine sc stop ZentrovaAgent >/dev/null || fail "sc stop"
stopped=""
for _ in $(seq 1 30); do
  state=$(quiet_wine sc query ZentrovaAgent | tr -d '\r' | grep STATE)
  grep -q STOPPED <<<"$state" && { stopped=1; break; }
  sleep 1
done
[ -n "$stopped" ] && pass "sc query: STOPPED" || fail "the service did not stop in 30 s ($state)"
curl -s --max-time 2 "http://$AGENT/metrics" >/dev/null && fail "the endpoint still answers after the stop" ||
  pass "the endpoint is closed"

out=$(quiet_wine "$WORK/case/zentrova-agent.exe" uninstall 2>&1)
rc=$?
[ $rc -eq 0 ] && pass "uninstall: exit 0" || fail "uninstall: exit $rc ($out)"
quiet_wine reg query "$KEY" >/dev/null 2>&1 && fail "the service's key is still there" || pass "service removed"
quiet_wine reg query "$SOURCE_KEY" >/dev/null 2>&1 && fail "the event source is still there" || pass "event source removed"

checks_verdict
