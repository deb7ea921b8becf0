#!/usr/bin/env bash
# `./run agent`: the agent against two simulated switches on this machine,
# and its status page in a browser.
#   1. installs what is missing and builds, as ./run does,
#   2. starts two switch simulators (8 and 24 ports) on 127.0.0.2 and
#      127.0.0.3, port 8000,
#   3. runs zentrova-agent.exe under Wine from build/agent-demo/ with a
#      configuration that names ports and watches a device that never answers
#      (DryRun=1: the watchdog decides and records, and restarts nothing),
#   4. opens http://127.0.0.1:9750/ in a browser when there is a display;
#      without one it saves the page as build/run-agent-page.png and stops.
# With a display, Ctrl+C ends the agent and the simulators.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
B="${ZENTROVA_BUILD_DIR:-build}"
export ZENTROVA_BUILD_DIR="$B"
DEMO="$B/agent-demo"
LISTEN=127.0.0.1:9750
PAGE_PICTURE="$B/run-agent-page.png"

source scripts/simulators-lib.sh

fail() {
  echo "ERROR: $1" >&2
  shift
  local line
  for line in "$@"; do echo "       $line" >&2; done
  exit 1
}

scripts/deps.sh
scripts/build.sh || fail "The build failed; the compiler's messages are above."
scripts/wine-prefix.sh || fail "Wine could not make its prefix in $B/wineprefix." "Make it anew: rm -rf $B/wineprefix && ./run agent"
source scripts/wine-env.sh

PASSWORD="$(sim_defaults_password "$B/Zentrova.defaults.ini")"
[ -n "$PASSWORD" ] || fail "$B/Zentrova.defaults.ini has no Login_Passwd in its [PoE_HUB] section."

mkdir -p "$DEMO"
DEMO="$(cd "$DEMO" && pwd)"
cp "$B/zentrova-agent.exe" "$B/HCNetSDK.dll" "$DEMO/"
# The demo's own configuration, written anew each time (the password is the
# simulators' and stays in this folder of the build).
cat >"$DEMO/Zentrova.agent.ini" <<EOF
[Agent]
Listen=$LISTEN
Interval=5
DryRun=1
[Switch 入口]
Address=127.0.0.2
Model=8
Login_Passwd=$PASSWORD
Port1.Name=上位スイッチ
Port5.Name=入口カメラ
Port5.Watch=tcp:127.0.0.4:554
Port5.Fails=3
[Switch 倉庫]
Address=127.0.0.3
Model=24
Login_Passwd=$PASSWORD
Port3.Name=倉庫アクセスポイント
EOF

pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_all EXIT

echo "==> Starting the switch simulators on 127.0.0.2:8000 (8 ports) and 127.0.0.3:8000 (24 ports)"
sim_launch "$B/native/simulator/zentrova-switch-sim" 127.0.0.2:8000 "$DEMO/switch-2.log" --ports 8 --user admin \
  --fault port-fault <<<"$PASSWORD"
pids+=("$SIM_LAUNCHED_PID")
sim_wait_ready 127.0.0.2:8000 "$DEMO/switch-2.log" "$SIM_LAUNCHED_PID" || fail "The first simulator did not start (its log is above)."
sim_launch "$B/native/simulator/zentrova-switch-sim" 127.0.0.3:8000 "$DEMO/switch-3.log" --ports 24 --user admin <<<"$PASSWORD"
pids+=("$SIM_LAUNCHED_PID")
sim_wait_ready 127.0.0.3:8000 "$DEMO/switch-3.log" "$SIM_LAUNCHED_PID" || fail "The second simulator did not start (its log is above)."

echo "==> Starting zentrova-agent.exe run in $DEMO (its console lines follow)"
(cd "$DEMO" && exec "$ROOT/scripts/wine-run" "$DEMO/zentrova-agent.exe" run) &
pids+=("$!")
for _ in $(seq 1 60); do
  curl -s --max-time 2 "http://$LISTEN/status.json" | grep -q '"last_scan":"' && break
  sleep 0.5
done
curl -s --max-time 2 "http://$LISTEN/status.json" | grep -q '"last_scan":"' ||
  fail "The agent did not answer on $LISTEN within 30 s (is the address taken?)."

if [ -n "${DISPLAY:-}" ]; then
  echo "==> The status page: http://$LISTEN/ (also /status.json and /metrics); Ctrl+C ends the agent"
  xdg-open "http://$LISTEN/" >/dev/null 2>&1 || chromium "http://$LISTEN/" >/dev/null 2>&1 &
  wait "${pids[-1]}"
else
  sleep 6  # the watchdog's first failed checks
  chromium --headless --no-sandbox --disable-gpu --lang=ja --hide-scrollbars --window-size=900,1400 \
    --screenshot="$PAGE_PICTURE" "http://$LISTEN/" >/dev/null 2>&1 ||
    fail "chromium could not take the page's picture."
  echo "==> The status page's picture: $PAGE_PICTURE"
  # Redirected, the status command writes the console's code page (932 here).
  (cd "$DEMO" && "$ROOT/scripts/wine-run" "$DEMO/zentrova-agent.exe" status | iconv -f CP932 -t UTF-8) || true
fi
