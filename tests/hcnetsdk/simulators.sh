#!/usr/bin/env bash
# Starts and stops the switch simulators that the HCNetSDK.dll tests talk to.
# They are Linux programs, so they run beside Wine, not inside it.
#
#   simulators.sh start SIMULATOR DIR PASSWORD_FILE   start all, wait until each listens
#   simulators.sh stop DIR                            stop the ones started from DIR
#
# DIR receives one log per simulator and the file "pids". Loopback only:
# these tests own 127.0.0.31 to 127.0.0.39; nothing listens on 127.0.0.39.
# The hostile switch (hostile_switch.py) listens on 127.0.0.31:9000-9007.
set -euo pipefail

# name      listen address    options
SIMULATORS='
normal      127.0.0.31:8000
expiring    127.0.0.31:8001   --nonce-seconds 3
slow        127.0.0.32:8000   --fault slow --slow-seconds 8
slowlogin   127.0.0.32:8001   --fault slow-login --slow-seconds 8
drop        127.0.0.33:8000   --fault drop
noanswer    127.0.0.33:8001   --fault restart-no-answer
huge        127.0.0.34:8000   --fault huge
badcp932    127.0.0.35:8000   --fault badcp932
attrs       127.0.0.36:8000   --fault attrs
duplicates  127.0.0.37:8000   --fault duplicates
refuse      127.0.0.38:8000   --fault refuse-login
'

HOSTILE_ADDRESS=127.0.0.31
HOSTILE_PORT=9000
HERE="$(cd "$(dirname "$0")" && pwd)"

source "$HERE/../../scripts/simulators-lib.sh"

hostile_stop() {
  local pid
  pid=$(cat "$1/hostile.pid" 2>/dev/null) || return 0
  if tr '\0' ' ' </proc/"$pid"/cmdline 2>/dev/null | grep -q hostile_switch.py; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$1/hostile.pid"
}

hostile_start() {
  local dir=$1 password_file=$2 deadline=$((SECONDS + 15))
  hostile_stop "$dir"
  # The password on standard input: the switch on the last port checks digests.
  python3 "$HERE/hostile_switch.py" "$HOSTILE_ADDRESS" "$HOSTILE_PORT" >"$dir/hostile.log" 2>&1 <"$password_file" &
  echo $! >"$dir/hostile.pid"
  until grep -qs "^listening on $HOSTILE_ADDRESS:$HOSTILE_PORT\$" "$dir/hostile.log"; do
    if [ $SECONDS -ge $deadline ]; then
      echo "hostile switch is not listening:" >&2
      cat "$dir/hostile.log" >&2
      hostile_stop "$dir"
      sim_stop "$dir"
      exit 1
    fi
    sleep 0.1
  done
}

case "${1:-}" in
start)
  sim_start "$2" "$3" "$4" "$SIMULATORS"
  hostile_start "$3" "$4"
  echo "simulators listening on 127.0.0.31-38, hostile switch on $HOSTILE_ADDRESS:$HOSTILE_PORT (logs in $3)"
  ;;
stop)
  hostile_stop "$2"
  sim_stop "$2"
  ;;
*)
  echo "usage: $0 start SIMULATOR DIR PASSWORD_FILE | stop DIR" >&2
  exit 2
  ;;
esac
