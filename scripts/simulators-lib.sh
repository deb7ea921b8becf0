# The one way of starting switch simulators, sourced by ./run, the package
# check, the benchmark and the test fixtures under tests/. The simulators are
# Linux programs, so they run beside Wine, not inside it. A password never
# goes on a command line: functions take it on their standard input, and the
# simulator reads it from a pipe (--password-file /dev/fd/N).
#
#   sim_defaults_password FILE          print Login_Passwd of FILE's [PoE_HUB]
#   sim_launch SIM LISTEN LOG [OPTION]... <PASSWORD
#                                       start one in the background; its
#                                       process ID is then in SIM_LAUNCHED_PID
#   sim_wait_ready LISTEN LOG PID [SECONDS]
#                                       wait until it listens; otherwise say
#                                       why (ended, or not ready in time), show
#                                       its log and return 1
#   sim_start SIM DIR PASSWORD_FILE TABLE
#                                       start a set for a test fixture, wait
#                                       until each listens (exit 1 otherwise)
#   sim_stop DIR                        stop the set started from DIR
#   sim_fetch_status ADDRESS PORT OUT PASSWORD_FILE
#                                       the simulator's own status answer for
#                                       one port, with curl, into OUT (for
#                                       tests to compare with)
#
# TABLE has one line per simulator: "name  127.x.y.z:port  [options...]";
# each gets 24 ports and the user admin. DIR receives one log per simulator
# and the file "pids".

# The installation's default password: key Login_Passwd in section [PoE_HUB]
# only, as the tool reads it (names without regard to case, CRLF or LF).
sim_defaults_password() {
  awk '{ sub(/\r$/, "") }
    /^[[:space:]]*\[/ { section = tolower($0); gsub(/[[:space:]]/, "", section); next }
    section == "[poe_hub]" && tolower($0) ~ /^[[:space:]]*login_passwd[[:space:]]*=/ {
      sub(/^[^=]*=[[:space:]]*/, ""); print; exit
    }' "$1"
}

sim_launch() {
  local sim=$1 listen=$2 log=$3
  shift 3
  local password
  IFS= read -r password || [ -n "$password" ] || { echo "simulator: no password given" >&2; return 1; }
  "$sim" --listen "$listen" --password-file <(printf '%s\n' "$password") "$@" >"$log" 2>&1 </dev/null &
  SIM_LAUNCHED_PID=$!
  password=""
}

sim_wait_ready() {
  local listen=$1 log=$2 pid=$3 seconds=${4:-15}
  local deadline=$((SECONDS + seconds))
  until grep -qs "^listening on $listen\$" "$log"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "simulator: the switch simulator for $listen ended at its start; its log ($log):" >&2
      sed 's/^/    /' "$log" >&2
      return 1
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "simulator: the switch simulator is not listening on $listen after $seconds s; its log ($log):" >&2
      sed 's/^/    /' "$log" >&2
      return 1
    fi
    sleep 0.1
  done
}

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
  local sim=$1 dir=$2 password_file=$3 table=$4
  if [ ! -x "$sim" ]; then
    echo "simulator: no simulator at '$sim'" >&2
    exit 1
  fi
  [ -r "$password_file" ] || { echo "simulator: cannot read the password file '$password_file'" >&2; exit 1; }
  mkdir -p "$dir"
  sim_stop "$dir"  # leftovers of an interrupted run
  : >"$dir/pids"
  local name listen options
  local -a names=() listens=() pids=()
  while read -r name listen options; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086  # options split into words on purpose
    sim_launch "$sim" "$listen" "$dir/$name.log" --ports 24 --user admin $options <"$password_file"
    echo "$SIM_LAUNCHED_PID" >>"$dir/pids"
    names+=("$name")
    listens+=("$listen")
    pids+=("$SIM_LAUNCHED_PID")
  done <<<"$table"

  local i
  for i in "${!names[@]}"; do
    if ! sim_wait_ready "${listens[$i]}" "$dir/${names[$i]}.log" "${pids[$i]}"; then
      sim_stop "$dir"
      exit 1
    fi
  done
}

sim_fetch_status() {
  local address=$1 port=$2 out=$3 password_file=$4
  if ! command -v curl >/dev/null; then
    echo "simulators: curl is missing (scripts/deps.sh installs it)" >&2
    return 1
  fi
  # The password goes to curl on its standard input, never on a command line.
  printf 'user = "admin:%s"\n' "$(head -n 1 "$password_file")" |
    curl --silent --show-error --fail --max-time 5 --digest --config - -o "$out" \
      "http://$address:8000/ISAPI/Transfers/Switches/workState/portState/$port"
}
