#!/usr/bin/env bash
# Starts and stops the switch simulators of the agent's end-to-end test.
#
#   simulators.sh start SIMULATOR DIR PASSWORD_FILE   start all, wait until each listens
#   simulators.sh stop DIR                            stop the ones started from DIR
#
# Loopback only: these tests own 127.0.0.81 to 127.0.0.89. The switches are
# on .81-.84 and .86 (TCP port 8000); nothing listens on .85 (a watched device
# that never answers); switch d powers two devices, port 5's on .87:8554,
# which hangs 30 s after the start until its port is restarted, and port 6's
# on .88:8554; switch e's port 3 answers only after 12 s (longer than the
# library waits); switch b answers fixed counters on ports 7 (20 and 21
# digits) and 8 (40 and 32 digits, longer than the device client keeps); the
# agent listens on .89:9750.
set -euo pipefail

# name   listen address    options
SIMULATORS='
a        127.0.0.81:8000   --fault port-fault
b        127.0.0.82:8000   --ports 8 --value 7:sendBytes=18446744073709551615 --value 7:recvBytes=123456789012345678901 --value 8:sendBytes=7777777777777777777777777777777777777777 --value 8:recvBytes=33333333333333333333333333333333
c        127.0.0.83:8000
d        127.0.0.86:8000   --ports 8 --device 5=127.0.0.87:8554 --device 6=127.0.0.88:8554 --fault hang=5@30 --restart-seconds 2 --device-boot-seconds 1
e        127.0.0.84:8000   --ports 8 --fault slow-port=3 --slow-seconds 12
'

source "$(dirname "$0")/../../scripts/simulators-lib.sh"

case "${1:-}" in
start) sim_start "$2" "$3" "$4" "$SIMULATORS" && echo "simulators listening on 127.0.0.81-84 and .86 (logs in $3)" ;;
stop) sim_stop "$2" ;;
*)
  echo "usage: $0 start SIMULATOR DIR PASSWORD_FILE | stop DIR" >&2
  exit 2
  ;;
esac
