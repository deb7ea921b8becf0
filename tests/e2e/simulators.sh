#!/usr/bin/env bash
# Starts and stops the switch simulators that the end-to-end tests talk to,
# and keeps, beside their logs, each one's own status answer for the port
# that the tests query there (fetched with curl), for the tests to compare.
#
#   simulators.sh start SIMULATOR DIR PASSWORD   start all, wait until each listens
#   simulators.sh stop DIR                       stop the ones started from DIR
#
# DIR receives one log per simulator, "<name>-port<N>.xml" and the file "pids".
# Loopback only: these tests own 127.0.0.41 to 127.0.0.49; nothing listens on
# 127.0.0.49. The tool always logs in on TCP port 8000, so each simulator has
# an address of its own.
set -euo pipefail

# name      address      reference ports   options
SIMULATORS='
status      127.0.0.41   1,7,24
restart     127.0.0.42   -                 --restart-seconds 2
slow        127.0.0.43   -                 --fault slow --slow-seconds 30
drop        127.0.0.44   -                 --fault drop
huge        127.0.0.45   -                 --fault huge
badcp932    127.0.0.46   3                 --fault badcp932
attrs       127.0.0.47   3                 --fault attrs
duplicates  127.0.0.48   3                 --fault duplicates
'

stop() {
  local dir=$1
  [ -f "$dir/pids" ] || return 0
  local pid
  while read -r pid; do
    # Only a process that is still one of our simulators.
    if [ -n "$pid" ] && tr '\0' ' ' </proc/"$pid"/cmdline 2>/dev/null | grep -q zentrova-switch-sim; then
      kill "$pid" 2>/dev/null || true
    fi
  done <"$dir/pids"
  rm -f "$dir/pids"
}

start() {
  local sim=$1 dir=$2 password=$3
  if [ ! -x "$sim" ]; then
    echo "simulators.sh: no simulator at '$sim'" >&2
    exit 1
  fi
  if ! command -v curl >/dev/null; then
    echo "simulators.sh: curl is missing (scripts/deps.sh installs it)" >&2
    exit 1
  fi
  mkdir -p "$dir"
  stop "$dir"  # leftovers of an interrupted run
  rm -f "$dir"/*.xml
  : >"$dir/pids"
  local name address ports options
  while read -r name address ports options; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086  # options split into words on purpose
    "$sim" --listen "$address:8000" --ports 24 --user admin --password "$password" $options \
      >"$dir/$name.log" 2>&1 </dev/null &
    echo $! >>"$dir/pids"
  done <<<"$SIMULATORS"

  local deadline=$((SECONDS + 15))
  while read -r name address ports options; do
    [ -n "$name" ] || continue
    until grep -q "^listening on $address:8000\$" "$dir/$name.log"; do
      if [ $SECONDS -ge $deadline ]; then
        echo "simulators.sh: '$name' is not listening on $address:8000:" >&2
        cat "$dir/$name.log" >&2
        stop "$dir"
        exit 1
      fi
      sleep 0.1
    done
  done <<<"$SIMULATORS"

  # The simulators' own answers; the password goes to curl on its standard
  # input, never on a command line.
  local port
  while read -r name address ports options; do
    if [ -z "$name" ] || [ "$ports" = "-" ]; then continue; fi
    for port in ${ports//,/ }; do
      if ! printf 'user = "admin:%s"\n' "$password" |
        curl --silent --show-error --fail --max-time 5 --digest --config - \
          -o "$dir/$name-port$port.xml" \
          "http://$address:8000/ISAPI/Transfers/Switches/workState/portState/$port"; then
        echo "simulators.sh: no status answer from '$name' for port $port" >&2
        stop "$dir"
        exit 1
      fi
    done
  done <<<"$SIMULATORS"
  echo "simulators listening on 127.0.0.41-48 (logs and answers in $dir)"
}

case "${1:-}" in
start) start "$2" "$3" "$4" ;;
stop) stop "$2" ;;
*)
  echo "usage: $0 start SIMULATOR DIR PASSWORD | stop DIR" >&2
  exit 2
  ;;
esac
