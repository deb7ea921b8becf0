#!/usr/bin/env bash
# The agent's ICMP device checks under Wine (IcmpSendEcho), in a network
# namespace of the test's own (run through own-network.sh): a watch of
# icmp:127.0.0.103 sees its device answer (zentrova_watchdog_target_up 1);
# once the namespace ignores echo requests (net.ipv4.icmp_echo_ignore_all=1)
# the same watch fails, and the journal says why; answering again, it is up
# again.
#
#   icmp_watch_test.sh AGENT_EXE LIBRARY SIMULATOR WORK_DIR
#
# Addresses, inside its namespace only: the switch 127.0.0.101:8000, the agent
# 127.0.0.102:9750, the watched device 127.0.0.103.
set -uo pipefail
AGENT_EXE=$1 LIBRARY=$2 SIM=$3 WORK=$4
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$ROOT/scripts/simulators-lib.sh"

SWITCH=127.0.0.101 LISTEN=127.0.0.102:9750 DEVICE=127.0.0.103
PASSWORD='Icmp#Pw101'  # the test's own switch password: only ever on standard input

# shellcheck source=tests/agent/checks.sh
source "$ROOT/tests/agent/checks.sh"

[ "$(ip -o link | wc -l)" -eq 1 ] ||
  { echo "icmp_watch_test: not in a network namespace of its own (run it through own-network.sh)" >&2; exit 1; }
# Echo sockets for every group (Wine uses them where raw sockets are not
# allowed); echo requests answered to begin with.
sysctl -qw net.ipv4.ping_group_range="0 2147483647" net.ipv4.icmp_echo_ignore_all=0 || exit 1

rm -rf "${WORK:?}" && mkdir -p "$WORK"
cp "$AGENT_EXE" "$LIBRARY" "$WORK/"
printf '[Agent]\r\nListen=%s\r\nInterval=2\r\nDryRun=1\r\n[Switch s]\r\nAddress=%s\r\nModel=8\r\nLogin_Passwd=%s\r\nPort2.Watch=icmp:%s\r\nPort2.Every=1\r\nPort2.Fails=2\r\n' \
  "$LISTEN" "$SWITCH" "$PASSWORD" "$DEVICE" >"$WORK/Zentrova.agent.ini"
chmod 600 "$WORK/Zentrova.agent.ini"

sim_pid="" agent_pid=""
cleanup() {
  [ -n "$agent_pid" ] && kill -9 "$agent_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
}
trap cleanup EXIT
sim_launch "$SIM" "$SWITCH:8000" "$WORK/switch.log" --ports 8 --user admin <<<"$PASSWORD" || exit 1
sim_pid=$SIM_LAUNCHED_PID
sim_wait_ready "$SWITCH:8000" "$WORK/switch.log" "$sim_pid" || exit 1
(cd "$WORK" && exec "$ROOT/scripts/wine-run" "$WORK/zentrova-agent.exe" run) >"$WORK/agent.log" 2>&1 &
agent_pid=$!

# target_up of a port, or "none" while the agent has no answer of it.
target_up() {
  curl -s --max-time 2 "http://$LISTEN/metrics" |
    sed -n "s/^zentrova_watchdog_target_up{switch=\"s\",port=\"$1\",name=\"\"} \([01]\)\$/\1/p" | grep . || echo none
}
# wait_for PORT VALUE SECONDS: true once target_up of PORT is VALUE.
target_is() { [ "$(target_up "$1")" = "$2" ]; }
wait_for() { wait_until "$3" target_is "$1" "$2"; }
journal_failures() { grep -a "\"watch_failed\"" "$WORK/Zentrova.journal.jsonl" 2>/dev/null | grep -a "\"port\":$1[,}]"; }

wait_for 2 1 60 && pass "icmp:$DEVICE answers: target_up 1" ||
  { fail "icmp:$DEVICE: target_up $(target_up 2), expected 1"; cat "$WORK/agent.log" >&2; }
[ -z "$(journal_failures 2)" ] && pass "no watch_failed while $DEVICE answers" ||
  fail "watch_failed of port 2 while $DEVICE answered: $(journal_failures 2)"

sysctl -qw net.ipv4.icmp_echo_ignore_all=1
# Each check now waits out its 2 s time-out.
wait_for 2 0 30 && pass "echo requests ignored: target_up 0" || fail "echo requests ignored: target_up $(target_up 2), expected 0"
sleep 6  # two failed checks in a row: the dry run's would_restart follows them
reason=$(journal_failures 2 | head -n 1)
echo "journal, the first failure: $reason"
grep -q 'no echo reply (11010)' <<<"$reason" && pass "the journal says no echo reply (IP_REQ_TIMED_OUT)" ||
  fail "the journal's reason for port 2: '$reason'"
grep -qa '"would_restart".*"port":2[,}]\|"port":2[,}].*"would_restart"' "$WORK/Zentrova.journal.jsonl" &&
  pass "two failed checks: would_restart (dry run)" || fail "no would_restart of port 2 in the journal"

sysctl -qw net.ipv4.icmp_echo_ignore_all=0
wait_for 2 1 30 && pass "answering again: target_up 1" || fail "answering again: target_up $(target_up 2), expected 1"

checks_verdict
