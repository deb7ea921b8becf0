#!/usr/bin/env bash
# Starts and stops the switch simulators that the end-to-end tests talk to,
# and keeps, beside their logs, each one's own status answer for the port
# that the tests query there (fetched with curl), for the tests to compare.
#
#   simulators.sh start SIMULATOR DIR PASSWORD_FILE   start all, wait until each listens
#   simulators.sh stop DIR                            stop the ones started from DIR
#
# DIR receives one log per simulator, "<name>-port<N>.xml" and the file "pids".
# Loopback only: these tests own 127.0.0.41 to 127.0.0.49; nothing listens on
# 127.0.0.49. The tool always logs in on TCP port 8000, so each simulator has
# an address of its own.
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
'

# The ports whose own answers the tests compare with: name, address, ports.
REFERENCES='
status      127.0.0.41   1,7,24
badcp932    127.0.0.46   3
attrs       127.0.0.47   3
duplicates  127.0.0.48   3
'

source "$(dirname "$0")/../../scripts/simulators-lib.sh"

start() {
  local sim=$1 dir=$2 password_file=$3
  if ! command -v curl >/dev/null; then
    echo "simulators.sh: curl is missing (scripts/deps.sh installs it)" >&2
    exit 1
  fi
  rm -f "$dir"/*.xml
  sim_start "$sim" "$dir" "$password_file" "$SIMULATORS"

  # The simulators' own answers; the password goes to curl on its standard
  # input, never on a command line.
  local name address ports port
  while read -r name address ports; do
    [ -n "$name" ] || continue
    for port in ${ports//,/ }; do
      if ! printf 'user = "admin:%s"\n' "$(head -n 1 "$password_file")" |
        curl --silent --show-error --fail --max-time 5 --digest --config - \
          -o "$dir/$name-port$port.xml" \
          "http://$address:8000/ISAPI/Transfers/Switches/workState/portState/$port"; then
        echo "simulators.sh: no status answer from '$name' for port $port" >&2
        sim_stop "$dir"
        exit 1
      fi
    done
  done <<<"$REFERENCES"
  echo "simulators listening on 127.0.0.41-48 (logs and answers in $dir)"
}

case "${1:-}" in
start) start "$2" "$3" "$4" ;;
stop) sim_stop "$2" ;;
*)
  echo "usage: $0 start SIMULATOR DIR PASSWORD_FILE | stop DIR" >&2
  exit 2
  ;;
esac
