#!/usr/bin/env bash
# Starts and stops the switch simulators that the command-line program's
# tests talk to, and keeps each status answer of the reference simulator
# (fetched with curl) for the tests to compare with.
#
#   simulators.sh start SIMULATOR DIR PASSWORD_FILE   start all, wait until each listens
#   simulators.sh stop DIR                       stop the ones started from DIR
#
# DIR receives one log per simulator, "status-port<N>.xml" for N = 1..24 and
# the file "pids". Loopback only: these tests own 127.0.0.61 to 127.0.0.69;
# nothing listens on 127.0.0.69 (127.0.0.68 answers counters too long for
# 64 bits or for their field, and fixed byte rates). The program always uses TCP port 8000, so
# each simulator has an address of its own.
set -euo pipefail

# name      listen address    options
SIMULATORS='
status      127.0.0.61:8000
restart     127.0.0.62:8000   --restart-seconds 3
slow        127.0.0.63:8000   --fault slow --slow-seconds 30
small       127.0.0.64:8000   --ports 8
held        127.0.0.65:8000   --restart-seconds 600
formulas    127.0.0.66:8000   --fault formulas
hostile     127.0.0.67:8000   --fault hostile
counters    127.0.0.68:8000   --ports 4 --value 1:sendBytes=18446744073709551615 --value 1:recvBytes=123456789012345678901 --value 2:sendBytes=1111111111111111111111111111111 --value 2:recvBytes=9999999999999999999999999999999999999999 --value 3:sendBytes=1000000000000000 --value 3:recvBytesSpeed=n/a --value 4:sendBytesSpeed=1562500 --value 4:recvBytesSpeed=999
'

source "$(dirname "$0")/../../scripts/simulators-lib.sh"

start() {
  local sim=$1 dir=$2 password_file=$3
  rm -f "$dir"/*.xml
  sim_start "$sim" "$dir" "$password_file" "$SIMULATORS"

  # The reference simulator's own answers.
  local port
  for port in $(seq 1 24); do
    if ! sim_fetch_status 127.0.0.61 "$port" "$dir/status-port$port.xml" "$password_file"; then
      echo "simulators.sh: no status answer for port $port" >&2
      sim_stop "$dir"
      exit 1
    fi
  done
  echo "simulators listening on 127.0.0.61-68 (logs and answers in $dir)"
}

case "${1:-}" in
start) start "$2" "$3" "$4" ;;
stop) sim_stop "$2" ;;
*)
  echo "usage: $0 start SIMULATOR DIR PASSWORD_FILE | stop DIR" >&2
  exit 2
  ;;
esac
