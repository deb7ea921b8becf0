#!/usr/bin/env bash
# The agent's status for people and programs, against the real agent under
# Wine in a network namespace of the test's own (run through own-network.sh),
# where nothing but loopback exists: two switch simulators, a watched device
# that never answers on a port whose day's restart is already in the journal
# (so the watchdog gives up at once), and a watched device that answers.
#
# - /status.json: typed values equal to the switches' own answers, parsed;
# - zentrova-agent status: its lines and exit code while all is well but a
#   device given up (2), after a switch stops answering (2), with the agent
#   gone (3), and with --format json;
# - the page in headless chromium: every switch and watched device shown, the
#   switch that stopped and the device given up listed first as problems, the
#   page fetching itself again, no request of the page to any other address
#   (the browser's own network log), Japanese glyphs drawn; a screenshot is saved as
#   build/tests/agent-status-page.png.
#
#   status_page_test.sh AGENT_EXE LIBRARY SIMULATOR WORK_DIR SCREENSHOT
#
# Addresses, inside its namespace only: switches 127.0.0.171 and .172
# (port 8000), the agent 127.0.0.173:9750, the dead device 127.0.0.179:554.
set -uo pipefail
AGENT_EXE=$1 LIBRARY=$2 SIM=$3 WORK=$4 SCREENSHOT=$5
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$ROOT/scripts/simulators-lib.sh"

ENTRANCE=127.0.0.171 STORE=127.0.0.172 LISTEN=127.0.0.173:9750 DEAD=127.0.0.179:554
PASSWORD='Status#Pw171'  # the test's own switch password: only ever on standard input

# shellcheck source=tests/agent/checks.sh
source "$ROOT/tests/agent/checks.sh"
check() { if eval "$2"; then pass "$1"; else fail "$1"; fi; }

[ "$(ip -o link | wc -l)" -eq 1 ] ||
  { echo "status_page_test: not in a network namespace of its own (run it through own-network.sh)" >&2; exit 1; }
command -v chromium >/dev/null || { echo "status_page_test: chromium is missing (scripts/deps.sh installs it)" >&2; exit 1; }

rm -rf "${WORK:?}" && mkdir -p "$WORK"
cp "$AGENT_EXE" "$LIBRARY" "$WORK/"
cat >"$WORK/Zentrova.agent.ini" <<EOF
[Agent]
Listen=$LISTEN
Interval=2
[Switch 入口]
Address=$ENTRANCE
Model=8
Login_Passwd=$PASSWORD
Port5.Name=門カメラ
Port5.Watch=tcp:$DEAD
Port5.Every=1
Port5.Fails=1
Port5.Cooldown=0
Port5.MaxPerDay=1
Port6.Name=受付
Port6.Watch=tcp:$LISTEN
[Switch 倉庫]
Address=$STORE
Model=8
Login_Passwd=$PASSWORD
EOF
# The day's one restart of port 5 was made an hour ago (by an earlier run).
an_hour_ago=$(date -d '1 hour ago' +%Y-%m-%dT%H:%M:%S%:z)
printf '{"time":"%s","source":"agent","switch":"入口","address":"%s","port":5,"event":"restart_requested"}\n' \
  "$an_hour_ago" "$ENTRANCE" >"$WORK/Zentrova.journal.jsonl"

sim_pids=() agent_pid=""
cleanup() {
  [ -n "$agent_pid" ] && kill -9 "$agent_pid" 2>/dev/null
  for pid in "${sim_pids[@]}"; do kill "$pid" 2>/dev/null; done
}
trap cleanup EXIT
for address in $ENTRANCE $STORE; do
  sim_launch "$SIM" "$address:8000" "$WORK/switch-$address.log" --ports 8 --user admin --fault port-fault \
    <<<"$PASSWORD" || exit 1
  sim_pids+=("$SIM_LAUNCHED_PID")
  sim_wait_ready "$address:8000" "$WORK/switch-$address.log" "$SIM_LAUNCHED_PID" || exit 1
done

(cd "$WORK" && exec "$ROOT/scripts/wine-run" "$WORK/zentrova-agent.exe" run) >"$WORK/agent.log" 2>&1 &
agent_pid=$!

status_json() { curl -s --max-time 5 "http://$LISTEN/status.json"; }
# json_is EXPRESSION: true when the Python expression holds for the status `s`.
json_is() {
  status_json | python3 -c 'import json,sys; s=json.load(sys.stdin); sys.exit(0 if eval(sys.argv[1]) else 1)' "$1" \
    2>/dev/null
}
# The status command's output: redirected text comes in the console's code
# page (932 here), as on Japanese Windows; the JSON in UTF-8.
agent_status() {
  (cd "$WORK" && "$ROOT/scripts/wine-run" "$WORK/zentrova-agent.exe" status "$@") >"$WORK/status.out" 2>&1
  local rc=$?
  if [ "${1:-}" = --format ]; then cat "$WORK/status.out"; else iconv -f CP932 -t UTF-8 "$WORK/status.out"; fi
  return $rc
}

ready='all(w["up"] is not None for x in s["switches"] for w in x["watch"]) and s["switches"][0]["watch"][0]["gave_up"] and all(x["up"] for x in s["switches"])'
wait_until 60 json_is "$ready" && pass "both switches scanned, port 5 given up at once" ||
  { fail "status.json not as expected within 60 s: $(status_json)"; exit 1; }

# The JSON against the switches' own answers, value by value.
sim_fetch_status "$ENTRANCE" 1 "$WORK/port1.xml" <(printf '%s\n' "$PASSWORD") ||
  fail "the simulator's own answer for port 1"
status_json >"$WORK/status.json"
python3 - "$WORK/status.json" "$WORK/port1.xml" <<'EOF' && pass "status.json is typed and holds the switch's values" || fail "status.json"
import json, re, sys
status = json.load(open(sys.argv[1], encoding="utf-8"))
xml = open(sys.argv[2], encoding="utf-8", errors="replace").read()
def tag(name):
    m = re.search(r"<%s[^>]*>([^<]*)</%s>" % (name, name), xml)
    return m.group(1)
entrance, store = status["switches"]
assert [entrance["name"], store["name"]] == ["入口", "倉庫"], status
assert entrance["model"] == 8 and entrance["address"] == "127.0.0.171" and entrance["up"] is True
assert isinstance(entrance["scan_seconds"], float) and re.match(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$", entrance["last_scan"])
port1 = entrance["ports"][0]
assert port1["port"] == 1 and port1["link"] == (tag("linkState") == "up")
# Counters move between the two reads: the JSON's may only be later.
assert isinstance(port1["transmit_bytes"], int) and 0 <= port1["transmit_bytes"] <= int(tag("sendBytes"))
assert port1["poe_watts"] is None or isinstance(port1["poe_watts"], (int, float))
assert all(isinstance(p["fault"], bool) for p in entrance["ports"])
dead, fine = entrance["watch"]
assert dead == {"port": 5, "name": "門カメラ", "target": "tcp:127.0.0.179:554", "up": False, "state": "watching",
                "failed_checks": dead["failed_checks"], "fails": 1, "cooldown_left_seconds": 0, "restarts_24h": 1,
                "max_per_day": 1, "gave_up": True, "health": "critical"}, dead
assert fine["up"] is True and fine["health"] == "ok" and fine["name"] == "受付"
assert status["health"] == "critical" and status["agent"]["listen"] == "127.0.0.173:9750"
kinds = [e["event"] for e in status["events"]]
assert "gave_up" in kinds and kinds[-1] == "agent_started", kinds  # newest first: the start is the oldest
EOF

out=$(agent_status) rc=$?
check "status with a device given up: exit 2" '[ $rc -eq 2 ]'
check "status names the device given up: $out" 'grep -q "入口 5 番ポート (門カメラ) tcp:127.0.0.179:554: 再起動をあきらめました (24 時間に 1 / 1 回)" <<<"$out"'
check "status says each switch answers" 'grep -q "入口 (127.0.0.171): 応答あり" <<<"$out" && grep -q "倉庫 (127.0.0.172): 応答あり" <<<"$out"'
json=$(agent_status --format json) rc=$?
check "status --format json: exit 2 and the agent's JSON" '[ $rc -eq 2 ] && python3 -c "import json,sys; assert json.loads(sys.argv[1])[\"health\"] == \"critical\"" "$json"'

# The page in a real browser, while all is as above.
browse() {  # browse OUT_DOM [SCREENSHOT]: the page after a few refreshes, and the browser's network log
  local extra=()
  [ -n "${2:-}" ] && extra=(--screenshot="$2")
  chromium --headless --no-sandbox --disable-gpu --lang=ja --hide-scrollbars --window-size=900,1500 \
    --virtual-time-budget=7000 --log-net-log="$WORK/netlog.json" "${extra[@]}" --dump-dom "http://$LISTEN/" \
    >"$1" 2>"$WORK/chromium.log"
}

kill "${sim_pids[1]}"  # 倉庫 stops answering
wait_until 20 json_is 's["switches"][1]["up"] is False' && pass "倉庫 not answering in status.json" ||
  fail "倉庫 still answering in status.json"
out=$(agent_status) rc=$?
check "status with a switch down: exit 2, $out" '[ $rc -eq 2 ] && grep -q "倉庫 (127.0.0.172): 応答なし (" <<<"$out"'

mkdir -p "$(dirname "$SCREENSHOT")"
browse "$WORK/page.html" "$SCREENSHOT" || fail "chromium could not load the page: $(tail -3 "$WORK/chromium.log")"
python3 - "$WORK/page.html" "$WORK/netlog.json" <<'EOF' && pass "the page: problems first, every switch and device, refreshed, nothing from elsewhere" || fail "the page"
import json, re, sys
page = open(sys.argv[1], encoding="utf-8").read()
assert '<html lang="ja">' in page, page[:200]
problems = page.index('<section id="problems">')
store_down = page.index("⚠ スイッチ 倉庫（127.0.0.172）が応答しません")
gave_up = page.index("⚠ 入口 の 5 番ポート（門カメラ）: 機器が応答せず、再起動をあきらめました")
first_switch = page.index('<section class="switch"')
assert problems < store_down < first_switch and problems < gave_up < first_switch
# Both switches, both watched devices, the events.
assert 'data-switch="倉庫"' in page and 'data-switch="入口"' in page
for text in ("tcp:127.0.0.179:554", "tcp:127.0.0.173:9750", "受付", "最近のイベント", "gave_up"):
    assert text in page, text
assert "Status#Pw" not in page and "admin" not in page  # no password, no login ID
# The browser's own log of the requests it made. The browser also talks to
# its vendor's services on its own (updates, a dictionary: nothing reaches
# them here); the page's requests are those the log marks with the traffic
# annotations of a navigation (63171670) and of a page's own loads and
# fetches (101845102): each must go to the agent, and the fetches show that
# the page fetched itself again.
log = open(sys.argv[2], encoding="utf-8", errors="replace").read()
NAVIGATION, PAGE_LOAD = 63171670, 101845102
requests = [(int(a), u) for a, u in re.findall(r'"traffic_annotation":(\d+),"url":"([^"]+)"', log)]
by_page = [u for a, u in requests if a in (NAVIGATION, PAGE_LOAD)]
assert by_page, "no request of the page in the network log"
elsewhere = [u for u in by_page if not u.startswith("http://127.0.0.173:9750/")]
assert not elsewhere, elsewhere
assert sum(1 for a, u in requests if a == PAGE_LOAD) >= 2, "the page did not fetch itself again"
EOF

# Japanese glyphs: the same browser and fonts draw them (not as missing-glyph boxes).
glyph_page='<p id="r">?</p><script>function px(t){var c=document.createElement("canvas");c.width=64;c.height=32;var x=c.getContext("2d");x.font="24px sans-serif";x.fillText(t,0,26);return Array.from(x.getImageData(0,0,64,32).data).join();}var a=px("問題"),b=px("\u{F0000}\u{F0001}"),e=px("");document.getElementById("r").textContent=(a!==e&&a!==b)?"drawn":"missing";</script>'
drawn=$(chromium --headless --no-sandbox --disable-gpu --dump-dom "data:text/html;charset=utf-8;base64,$(printf '%s' "$glyph_page" | base64 -w0)" 2>/dev/null)
check "the browser draws Japanese glyphs" 'grep -q "<p id=\"r\">drawn</p>" <<<"$drawn"'
check "the screenshot was saved" '[ -s "$SCREENSHOT" ]'

kill -9 "$agent_pid" 2>/dev/null
wait "$agent_pid" 2>/dev/null
agent_pid=""
out=$(agent_status) rc=$?
check "status with the agent gone: exit 3, $out" '[ $rc -eq 3 ] && grep -q "エージェントに接続できません: 127.0.0.173:9750" <<<"$out"'

checks_verdict
