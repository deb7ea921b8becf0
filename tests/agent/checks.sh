# What the agent's shell tests share (sourced): failures counted and said as
# they happen, a wait for a condition, and the verdict at the end.
#
#   pass TEXT / fail TEXT         one check's outcome ("ok: …" / "FAIL: …")
#   wait_until SECONDS COMMAND... true once COMMAND succeeds within SECONDS
#   checks_verdict                prints the count; true when nothing failed

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.5
  done
}

checks_verdict() {
  echo "$failures failure(s)"
  [ "$failures" -eq 0 ]
}
