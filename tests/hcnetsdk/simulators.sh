#!/usr/bin/env bash
# Starts and stops the switch simulators that the HCNetSDK.dll tests talk to.
# They are Linux programs, so they run beside Wine, not inside it.
#
#   simulators.sh start SIMULATOR DIR PASSWORD_FILE   start all, wait until each listens
#   simulators.sh stop DIR                            stop the ones started from DIR
#
# DIR receives one log per simulator and the file "pids". Loopback only:
# these tests own 127.0.0.31 to 127.0.0.39; nothing listens on 127.0.0.39.
set -euo pipefail

# name      listen address    options
SIMULATORS='
normal      127.0.0.31:8000
expiring    127.0.0.31:8001   --nonce-seconds 3
slow        127.0.0.32:8000   --fault slow --slow-seconds 8
slowlogin   127.0.0.32:8001   --fault slow-login --slow-seconds 8
drop        127.0.0.33:8000   --fault drop
huge        127.0.0.34:8000   --fault huge
badcp932    127.0.0.35:8000   --fault badcp932
attrs       127.0.0.36:8000   --fault attrs
duplicates  127.0.0.37:8000   --fault duplicates
refuse      127.0.0.38:8000   --fault refuse-login
'

source "$(dirname "$0")/../../scripts/simulators-lib.sh"

case "${1:-}" in
start)
  sim_start "$2" "$3" "$4" "$SIMULATORS"
  echo "simulators listening on 127.0.0.31-38 (logs in $3)"
  ;;
stop) sim_stop "$2" ;;
*)
  echo "usage: $0 start SIMULATOR DIR PASSWORD_FILE | stop DIR" >&2
  exit 2
  ;;
esac
