#!/usr/bin/env bash
# Starts and stops the switch simulators that the HCNetSDK.dll tests talk to.
# They are Linux programs, so they run beside Wine, not inside it.
#
#   simulators.sh start SIMULATOR DIR PASSWORD   start all, wait until each listens
#   simulators.sh stop DIR                       stop the ones started from DIR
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
  mkdir -p "$dir"
  stop "$dir"  # leftovers of an interrupted run
  : >"$dir/pids"
  local name listen options
  while read -r name listen options; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086  # options split into words on purpose
    "$sim" --listen "$listen" --ports 24 --user admin --password "$password" $options \
      >"$dir/$name.log" 2>&1 </dev/null &
    echo $! >>"$dir/pids"
  done <<<"$SIMULATORS"

  local deadline=$((SECONDS + 15))
  while read -r name listen options; do
    [ -n "$name" ] || continue
    until grep -q "^listening on $listen\$" "$dir/$name.log"; do
      if [ $SECONDS -ge $deadline ]; then
        echo "simulators.sh: '$name' is not listening on $listen:" >&2
        cat "$dir/$name.log" >&2
        stop "$dir"
        exit 1
      fi
      sleep 0.1
    done
  done <<<"$SIMULATORS"
  echo "simulators listening on 127.0.0.31-38 (logs in $dir)"
}

case "${1:-}" in
start) start "$2" "$3" "$4" ;;
stop) stop "$2" ;;
*)
  echo "usage: $0 start SIMULATOR DIR PASSWORD | stop DIR" >&2
  exit 2
  ;;
esac
