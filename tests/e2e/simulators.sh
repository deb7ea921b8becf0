#!/usr/bin/env bash
# Starts and stops the switch simulators that the end-to-end tests talk to,
# and keeps, beside their logs, each one's own status answer for the ports
# that the tests query there (fetched with curl), for the tests to compare.
#
#   simulators.sh start SIMULATOR DIR PASSWORD_FILE   start all, wait until each listens
#   simulators.sh stop DIR                            stop the ones started from DIR
#
# DIR receives one log per simulator, "<name>-port<N>.xml" and the file "pids".
# Loopback only: the tool's tests (e2e_test) own 127.0.0.41 to 127.0.0.49,
# nothing listening on 127.0.0.49; the monitor's (monitor_e2e_test) own
# 127.0.0.71 to 127.0.0.79. The tool always logs in on TCP port 8000, so each
# simulator has an address of its own.
#
# The switch that monitor_e2e_test unplugs (127.0.0.73) is kept by a watcher
# that takes the test's requests through two files in DIR, since a Windows
# program under Wine cannot start or stop a Linux one:
#   unplug.request  "stop" or "start", written by the test; removed when done
#   unplug.state    "listening", "stopped" or "failed", written before the
#                   request is removed
set -euo pipefail

# name      listen address    options
SIMULATORS='
status      127.0.0.41:8000
restart     127.0.0.42:8000   --restart-seconds 2
slow        127.0.0.43:8000   --fault slow --slow-seconds 30
drop        127.0.0.44:8000   --fault drop
huge        127.0.0.45:8000   --fault huge
badcp932    127.0.0.46:8000   --fault badcp932
attrs       127.0.0.47:8000   --fault attrs
duplicates  127.0.0.48:8000   --fault duplicates
monitor     127.0.0.71:8000   --fault port-fault
mrestart    127.0.0.72:8000   --restart-seconds 3
'

# The ports whose own answers the tests compare with: name, address, ports.
REFERENCES='
status      127.0.0.41   1,7,24
badcp932    127.0.0.46   3
attrs       127.0.0.47   3
duplicates  127.0.0.48   3
monitor     127.0.0.71   1-24
'

UNPLUG_LISTEN=127.0.0.73:8000

source "$(dirname "$0")/../../scripts/simulators-lib.sh"

# The watcher of the unplugged switch; it ends with the fixture (or after an
# hour at most, should the fixture's stop never come).
watch_unplug() {
  local sim=$1 dir=$2 password_file=$3 pid="" request
  set +e
  state() { printf '%s\n' "$1" >"$dir/unplug.state.new" && mv -f "$dir/unplug.state.new" "$dir/unplug.state"; }
  plug() {
    sim_launch "$sim" "$UNPLUG_LISTEN" "$dir/unplug.log" --ports 24 --user admin <"$password_file"
    pid=$SIM_LAUNCHED_PID
    if sim_wait_ready "$UNPLUG_LISTEN" "$dir/unplug.log" "$pid"; then state listening; else state failed; fi
  }
  unplug() {
    [ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
    pid=""
  }
  trap 'unplug; exit 0' TERM
  plug
  while [ $SECONDS -lt 3600 ]; do
    if [ -f "$dir/unplug.request" ]; then
      request="$(tr -d '\r\n' <"$dir/unplug.request")"
      case "$request" in
      stop) unplug; state stopped ;;
      start) unplug; plug ;;
      *) echo "unknown request '$request'" ;;
      esac
      rm -f "$dir/unplug.request"
    fi
    sleep 0.1
  done
  unplug
}

stop_watcher() {
  local dir=$1 pid
  [ -f "$dir/unplug-watcher.pid" ] || return 0
  pid="$(cat "$dir/unplug-watcher.pid")"
  # Only a process that is still this script.
  if [ -n "$pid" ] && tr '\0' ' ' </proc/"$pid"/cmdline 2>/dev/null | grep -q simulators.sh; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/unplug-watcher.pid" "$dir/unplug.request" "$dir/unplug.state"
}

start() {
  local sim=$1 dir=$2 password_file=$3
  rm -f "$dir"/*.xml
  stop_watcher "$dir"  # a leftover of an interrupted run
  sim_start "$sim" "$dir" "$password_file" "$SIMULATORS"
  watch_unplug "$sim" "$dir" "$password_file" </dev/null >"$dir/unplug-watcher.log" 2>&1 &
  echo $! >"$dir/unplug-watcher.pid"

  # The simulators' own answers.
  local name address ports port
  while read -r name address ports; do
    [ -n "$name" ] || continue
    case "$ports" in *-*) ports="$(seq -s ' ' "${ports%-*}" "${ports#*-}")" ;; esac
    for port in ${ports//,/ }; do
      if ! sim_fetch_status "$address" "$port" "$dir/$name-port$port.xml" "$password_file"; then
        echo "simulators.sh: no status answer from '$name' for port $port" >&2
        sim_stop "$dir"
        stop_watcher "$dir"
        exit 1
      fi
    done
  done <<<"$REFERENCES"
  local deadline=$((SECONDS + 15))
  until [ "$(cat "$dir/unplug.state" 2>/dev/null)" = listening ]; do
    if [ $SECONDS -ge $deadline ] || [ "$(cat "$dir/unplug.state" 2>/dev/null)" = failed ]; then
      echo "simulators.sh: the switch to unplug does not listen on $UNPLUG_LISTEN; its log:" >&2
      sed 's/^/    /' "$dir/unplug.log" >&2
      sim_stop "$dir"
      stop_watcher "$dir"
      exit 1
    fi
    sleep 0.1
  done
  echo "simulators listening on 127.0.0.41-48 and 127.0.0.71-73 (logs and answers in $dir)"
}

case "${1:-}" in
start) start "$2" "$3" "$4" ;;
stop)
  stop_watcher "$2"
  sim_stop "$2"
  ;;
*)
  echo "usage: $0 start SIMULATOR DIR PASSWORD_FILE | stop DIR" >&2
  exit 2
  ;;
esac
