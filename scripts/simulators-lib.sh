# Starting and stopping a set of switch simulators for a test fixture; sourced
# by the fixture scripts under tests/. The simulators are Linux programs, so
# they run beside Wine, not inside it.
#
#   sim_start SIMULATOR DIR PASSWORD TABLE   start all, wait until each listens
#   sim_stop DIR                             stop the ones started from DIR
#
# TABLE has one line per simulator: "name  127.x.y.z:port  [options...]".
# DIR receives one log per simulator and the file "pids".

sim_stop() {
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

sim_start() {
  local sim=$1 dir=$2 password=$3 table=$4
  if [ ! -x "$sim" ]; then
    echo "simulators: no simulator at '$sim'" >&2
    exit 1
  fi
  mkdir -p "$dir"
  sim_stop "$dir"  # leftovers of an interrupted run
  : >"$dir/pids"
  local name listen options
  while read -r name listen options; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086  # options split into words on purpose
    "$sim" --listen "$listen" --ports 24 --user admin --password "$password" $options \
      >"$dir/$name.log" 2>&1 </dev/null &
    echo $! >>"$dir/pids"
  done <<<"$table"

  local deadline=$((SECONDS + 15))
  while read -r name listen options; do
    [ -n "$name" ] || continue
    until grep -qs "^listening on $listen\$" "$dir/$name.log"; do
      if [ $SECONDS -ge $deadline ]; then
        echo "simulators: '$name' is not listening on $listen:" >&2
        cat "$dir/$name.log" >&2
        sim_stop "$dir"
        exit 1
      fi
      sleep 0.1
    done
  done <<<"$table"
}
