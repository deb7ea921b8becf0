#!/usr/bin/env bash
# The watchdog's memory across starts of the real agent under Wine, in a
# network namespace of the test's own (run through own-network.sh): a
# watched device that never answers, MaxPerDay=1 and no cooldown, and the
# agent started four times in a row, each start killed (as a crash would end
# it) once its watchdog has decided. The switch must see exactly one restart
# request; the journal holds one restart_requested and, from each later
# start, one gave_up: the day's count was read back from the journal.
#
#   watchdog_memory_test.sh AGENT_EXE LIBRARY SIMULATOR WORK_DIR
#
# Addresses, inside its namespace only: the switch 127.0.0.121:8000, the
# agent 127.0.0.122:9750, the watched device 127.0.0.123:554 (nothing listens).
set -uo pipefail
AGENT_EXE=$1 LIBRARY=$2 SIM=$3 WORK=$4
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$ROOT/scripts/simulators-lib.sh"

SWITCH=127.0.0.121 LISTEN=127.0.0.122:9750 DEVICE=127.0.0.123:554
PASSWORD='Memo#Pw121'  # the test's own switch password: only ever on standard input
STARTS=4

# shellcheck source=tests/agent/checks.sh
source "$ROOT/tests/agent/checks.sh"

[ "$(ip -o link | wc -l)" -eq 1 ] ||
  { echo "watchdog_memory_test: not in a network namespace of its own (run it through own-network.sh)" >&2; exit 1; }

rm -rf "${WORK:?}" && mkdir -p "$WORK"
cp "$AGENT_EXE" "$LIBRARY" "$WORK/"
printf '[Agent]\r\nListen=%s\r\nInterval=2\r\n[Switch s]\r\nAddress=%s\r\nModel=8\r\nLogin_Passwd=%s\r\nPort5.Watch=tcp:%s\r\nPort5.Every=1\r\nPort5.Fails=2\r\nPort5.Cooldown=0\r\nPort5.MaxPerDay=1\r\n' \
  "$LISTEN" "$SWITCH" "$PASSWORD" "$DEVICE" >"$WORK/Zentrova.agent.ini"
chmod 600 "$WORK/Zentrova.agent.ini"
JOURNAL="$WORK/Zentrova.journal.jsonl"

sim_pid="" agent_pid=""
cleanup() {
  [ -n "$agent_pid" ] && kill -9 "$agent_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
}
trap cleanup EXIT
sim_launch "$SIM" "$SWITCH:8000" "$WORK/switch.log" --ports 8 --user admin <<<"$PASSWORD" || exit 1
sim_pid=$SIM_LAUNCHED_PID
sim_wait_ready "$SWITCH:8000" "$WORK/switch.log" "$sim_pid" || exit 1

# The journal's lines of one event of port 5.
events() { grep -a "\"event\":\"$1\"" "$JOURNAL" 2>/dev/null | grep -ac '"port":5[,}]'; }
# Start N's decision is in the journal: a restart answered (expected of the
# first start only) or a gave_up (of each later one).
decided() {
  [ $(($(events restart_done) + $(events restart_failed) + $(events gave_up))) -ge "$1" ]
}

for start in $(seq 1 $STARTS); do
  (cd "$WORK" && exec "$ROOT/scripts/wine-run" "$WORK/zentrova-agent.exe" run) >>"$WORK/agent.log" 2>&1 &
  agent_pid=$!
  wait_until 60 decided "$start" && pass "start $start: the watchdog decided" ||
    fail "start $start: no decision in the journal within 60 s"
  kill -9 "$agent_pid" 2>/dev/null
  wait "$agent_pid" 2>/dev/null
  agent_pid=""
done

requests=$(grep -c "PUT /ISAPI/Transfers/Switches/portCfg/portControl" "$WORK/switch.log")
[ "$requests" -eq 1 ] && pass "$STARTS starts: the switch saw 1 restart request" ||
  fail "$STARTS starts: the switch saw $requests restart requests, expected 1"
[ "$(events restart_requested)" -eq 1 ] && pass "the journal holds 1 restart_requested" ||
  fail "the journal holds $(events restart_requested) restart_requested, expected 1"
[ "$(events gave_up)" -eq $((STARTS - 1)) ] && pass "each later start gave up at once: $((STARTS - 1)) gave_up" ||
  fail "$(events gave_up) gave_up, expected $((STARTS - 1))"
[ $failures -eq 0 ] || { echo "the journal:" >&2; cat "$JOURNAL" >&2; echo "the agent's output:" >&2; cat "$WORK/agent.log" >&2; }

checks_verdict
