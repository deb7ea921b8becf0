#!/usr/bin/env bash
# Starts and stops the switch simulators of the agent's end-to-end test.
#
#   simulators.sh start SIMULATOR DIR PASSWORD_FILE   start all, wait until each listens
#   simulators.sh stop DIR                            stop the ones started from DIR
#
# Loopback only: these tests own 127.0.0.81 to 127.0.0.89. The switches are
# on .81-.83 (TCP port 8000); nothing listens on .85 (a watched device that
# never answers); the agent listens on .89:9750.
set -euo pipefail

# name   listen address    options
SIMULATORS='
a        127.0.0.81:8000   --fault port-fault
b        127.0.0.82:8000   --ports 8
c        127.0.0.83:8000
'

source "$(dirname "$0")/../../scripts/simulators-lib.sh"

case "${1:-}" in
start) sim_start "$2" "$3" "$4" "$SIMULATORS" && echo "simulators listening on 127.0.0.81-83 (logs in $3)" ;;
stop) sim_stop "$2" ;;
*)
  echo "usage: $0 start SIMULATOR DIR PASSWORD_FILE | stop DIR" >&2
  exit 2
  ;;
esac
