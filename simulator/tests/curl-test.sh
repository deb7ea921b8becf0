#!/usr/bin/env bash
# Drives zentrova-switch-sim with a real HTTP client (curl) over loopback.
# Usage: curl-test.sh PATH/TO/zentrova-switch-sim
# Uses the addresses 127.0.0.20 to 127.0.0.24, port 8000 (limits-test.py
# uses 127.0.0.25).
set -u

SIM="${1:?usage: $0 PATH/TO/zentrova-switch-sim}"
PASSWORD='Tr0ub4dor&3-sim'
STATE=/ISAPI/Transfers/Switches/workState/portState
CONTROL='/ISAPI/Transfers/Switches/portCfg/portControl?format=json'
CORE_ELEMENTS="id enabled linkState speed flowCtrlEnabled portMode portRunType
  sendBytes sendBytesSpeed sendPackets sendPacketsSpeed recvBytes recvBytesSpeed
  recvPackets recvPacketsSpeed sendSpeedUseRatio recvSpeedUseRatio sendSpeedCrest
  recvSpeedCrest poePower portFailure"

WORK="$(mktemp -d)"
PIDS=()
failures=0

cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }
check() {  # check DESCRIPTION 'SHELL CONDITION'
  if eval "$2"; then pass "$1"; else fail "$1"; fi
}

# start NAME ADDRESS ARGS...: starts a simulator and waits for its ready line.
start() {
  local name="$1" addr="$2"; shift 2
  "$SIM" --listen "$addr:8000" "$@" >"$WORK/$name.log" 2>&1 &
  local pid=$!
  PIDS+=("$pid")
  for _ in $(seq 100); do
    grep -qx "listening on $addr:8000" "$WORK/$name.log" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "simulator $name did not start:"; cat "$WORK/$name.log"
  exit 1
}

# get ADDRESS PATH [curl args]: body to stdout, status code to $WORK/code.
get() {
  local addr="$1" path="$2"; shift 2
  curl -sS --max-time 10 --digest -u "admin:$PASSWORD" -w '%{http_code}' -o "$WORK/body" \
       "$@" "http://$addr:8000$path" >"$WORK/code" 2>"$WORK/curl.err"
  echo $? >"$WORK/rc"
  cat "$WORK/body"
}
code() { cat "$WORK/code"; }
value() { sed -n "s:.*<$1>\([^<]*\)</$1>.*:\1:p" | head -n 1; }

A=127.0.0.21
start main "$A" --password "$PASSWORD" --ports 24 --restart-seconds 2

# --- the status answer -----------------------------------------------------
xml="$(get "$A" "$STATE/1" -D "$WORK/headers")"
check "status answer is 200" \
  '[ "$(code)" = 200 ]'
check "status answer is application/xml" \
  'grep -qi "^Content-Type: application/xml" "$WORK/headers"'
check "status answer has PortState root with version 2.0 and xmlns" \
  'grep -q "<PortState version=\"2.0\" xmlns=\"[^\"]*\">" <<<"$xml"'
all_there=yes
for name in $CORE_ELEMENTS; do
  v="$(value "$name" <<<"$xml")"
  n="$(grep -o "<$name>" <<<"$xml" | wc -l)"
  if [ -z "$v" ] || [ "$n" != 1 ] || [ "${#v}" -gt 15 ]; then
    all_there=no; echo "  element $name: '$v' (occurs $n times)"
  fi
done
check "21 elements present once, each with a value of at most 15 bytes" \
  '[ "$all_there" = yes ]'
check "port 1 link is up at 1000M" \
  '[ "$(value linkState <<<"$xml")/$(value speed <<<"$xml")" = "up/1000M" ]'

first="$(value sendBytes <<<"$xml")"
sleep 1.1
second="$(get "$A" "$STATE/1" | value sendBytes)"
check "sendBytes grows between two queries ($first -> $second)" \
  '[ "$second" -gt "$first" ]'

# --- the restart -------------------------------------------------------------
body='{"SwitchPortControlList": [{"SwitchPortControl":{"id":1,"portRestartEnabled" : true,"cancelAlarm" : true }}]}'
answer="$(get "$A" "$CONTROL" -X PUT -H 'Content-Type: application/json' --data-binary "$body")"
check "restart answered 200" \
  '[ "$(code)" = 200 ]'
check "restart answer is the OK document" \
  '[ "$answer" = "{\"statusCode\":1,\"statusString\":\"OK\",\"subStatusCode\":\"ok\"}" ]'
check "restarted port is down" \
  '[ "$(get "$A" "$STATE/1" | value linkState)" = down ]'
up=no
for _ in $(seq 40); do
  sleep 0.25
  xml="$(get "$A" "$STATE/1")"
  if [ "$(value linkState <<<"$xml")" = up ]; then up=yes; break; fi
done
check "restarted port comes back up" \
  '[ "$up" = yes ]'
after="$(value sendBytes <<<"$xml")"
check "counters start again after the restart ($second -> $after)" \
  '[ "$after" -lt "$second" ]'

# --- errors --------------------------------------------------------------------
answer="$(get "$A" "$CONTROL" -X PUT --data-binary '{"SwitchPortControlList": [')"
check "bad JSON gets 400" \
  '[ "$(code)" = 400 ]'
json_ok() {
  python3 -c '
import json, sys
d = json.loads(sys.argv[1])
assert d["statusCode"] == 4 and d["subStatusCode"] == "badJsonContent", d
assert isinstance(d["errorCode"], int) and d["errorMsg"], d' "$1"
}
check "bad JSON gets a JSON error document" 'json_ok "$answer"'
answer="$(get "$A" "$CONTROL" -X PUT --data-binary "${body/\"id\":1/\"id\":25}")"
check "restart of port 25 gets 400 badParameters" \
  '[ "$(code)" = 400 ] && grep -q "\"subStatusCode\":\"badParameters\"" <<<"$answer"'

for port in 0 25 abc; do
  xml="$(get "$A" "$STATE/$port")"
  check "status of port '$port' gets 400 with a ResponseStatus" \
    '[ "$(code)" = 400 ] && [ "$(value subStatusCode <<<"$xml")" = badParameters ]'
done
get "$A" /ISAPI/Transfers/Switches/workState/nothing >/dev/null
check "unknown ISAPI path gets 404" \
  '[ "$(code)" = 404 ]'
get "$A" "$STATE/1" -X DELETE >/dev/null
check "DELETE of a status gets 405" \
  '[ "$(code)" = 405 ]'

# --- authentication -------------------------------------------------------------
curl -sS --max-time 10 --digest -u "admin:wrong$PASSWORD" -o /dev/null -w '%{http_code}' \
     "http://$A:8000/ISAPI/Security/userCheck" >"$WORK/code"
check "wrong password gets 401" \
  '[ "$(code)" = 401 ]'
curl -sS --max-time 10 --digest -u "operator:$PASSWORD" -o /dev/null -w '%{http_code}' \
     "http://$A:8000/ISAPI/Security/userCheck" >"$WORK/code"
check "wrong user gets 401" \
  '[ "$(code)" = 401 ]'

curl -sS --max-time 10 -D "$WORK/challenge" -o /dev/null "http://$A:8000/ISAPI/Security/userCheck"
check "no Authorization gets 401" \
  'grep -q "^HTTP/1.1 401" "$WORK/challenge"'
grep -i '^WWW-Authenticate:' "$WORK/challenge" | tr -d '\r' >"$WORK/offers"
sha_offer='WWW-Authenticate: Digest realm="PoE-HUB", qop="auth", algorithm=SHA-256, nonce='
md5_offer='WWW-Authenticate: Digest realm="PoE-HUB", qop="auth", algorithm=MD5, nonce='
check "401 offers Digest SHA-256 first, then MD5, realm PoE-HUB, qop auth" \
  '[ "$(wc -l <"$WORK/offers")" = 2 ] && head -n 1 "$WORK/offers" | grep -qF "$sha_offer" &&
   tail -n 1 "$WORK/offers" | grep -qF "$md5_offer"'

xml="$(get "$A" /ISAPI/Security/userCheck -v)"  # curl -v writes to curl.err
check "curl took the SHA-256 offer" \
  'grep -q "^> Authorization: Digest .*algorithm=SHA-256" "$WORK/curl.err"'

check "userCheck answers 200 OK" \
  '[ "$(code)/$(value statusString <<<"$xml")" = 200/OK ]'

# MD5, computed here with md5sum rather than by the server's own code. curl
# itself takes the first offer, SHA-256, so the answers above went that way.
md5() { printf '%s' "$1" | md5sum | cut -d' ' -f1; }
nonce="$(grep 'algorithm=MD5' "$WORK/offers" | sed -n 's/.*nonce="\([^"]*\)".*/\1/p')"
opaque="$(grep 'algorithm=MD5' "$WORK/offers" | sed -n 's/.*opaque="\([^"]*\)".*/\1/p')"
uri="$STATE/2"
ha1="$(md5 "admin:PoE-HUB:$PASSWORD")"
ha2="$(md5 "GET:$uri")"
response="$(md5 "$ha1:$nonce:00000001:c0ffee42:auth:$ha2")"
auth="Digest username=\"admin\", realm=\"PoE-HUB\", nonce=\"$nonce\", uri=\"$uri\", algorithm=MD5, qop=auth, nc=00000001, cnonce=\"c0ffee42\", response=\"$response\", opaque=\"$opaque\""
curl -sS --max-time 10 -H "Authorization: $auth" -o "$WORK/body" -w '%{http_code}' \
     "http://$A:8000$uri" >"$WORK/code"
check "hand-made MD5 Digest answer is accepted" \
  '[ "$(code)" = 200 ] && [ "$(value id <"$WORK/body")" = 2 ]'
curl -sS --max-time 10 -H "Authorization: $auth" -D "$WORK/replay" -o /dev/null \
     "http://$A:8000$uri"
check "the same nonce count again gets 401 with stale=true" \
  'grep -q "^HTTP/1.1 401" "$WORK/replay" && grep -qi "stale=true" "$WORK/replay"'

# --- several clients at once ------------------------------------------------------
curl_pids=()
for port in 1 2 3 4 5 6 7 8; do
  curl -sS --max-time 10 --digest -u "admin:$PASSWORD" -o /dev/null -w '%{http_code}\n' \
       "http://$A:8000$STATE/$port" >"$WORK/parallel.$port" &
  curl_pids+=($!)
done
wait "${curl_pids[@]}"
all_ok=yes
for port in 1 2 3 4 5 6 7 8; do [ "$(cat "$WORK/parallel.$port")" = 200 ] || all_ok=no; done
check "eight clients at once all get 200" '[ "$all_ok" = yes ]'

# --- the request log -------------------------------------------------------------
check "log has one line per request with method, path, status and time" \
  'grep -qE "^127\.0\.0\.1:[0-9]+ PUT /ISAPI/Transfers/Switches/portCfg/portControl 200 [0-9]+ ms$" "$WORK/main.log"'
check "log never shows the password or the Authorization header" \
  '! grep -qiE "Tr0ub4dor|authorization|response=" "$WORK/main.log"'

# --- start-up refusals -------------------------------------------------------------
"$SIM" --listen "$A:8000" >"$WORK/nopw.out" 2>&1
rc=$?
check "no --password: refuses to start with a reason" \
  '[ "$rc" != 0 ] && grep -q "no password" "$WORK/nopw.out"'
# A non-loopback --listen is refused by the option parser before any socket
# exists; options_test covers it without starting a process here.
timeout 10 "$SIM" --listen "$A:8000" --password x >"$WORK/taken.out" 2>&1
rc=$?
check "address already taken: exits non-zero with a message" \
  '[ "$rc" = 1 ] && grep -q "already in use" "$WORK/taken.out"'

# --- faults -------------------------------------------------------------------------
start refuse 127.0.0.22 --password "$PASSWORD" --fault refuse-login
get 127.0.0.22 /ISAPI/Security/userCheck >/dev/null
check "refuse-login: right credentials get 401" \
  '[ "$(code)" = 401 ]'

start drop 127.0.0.23 --password "$PASSWORD" --fault drop
get 127.0.0.23 "$STATE/1" >/dev/null
check "drop: the status answer is cut off (curl exit 18)" \
  '[ "$(cat "$WORK/rc")" = 18 ]'

start silent 127.0.0.20 --password "$PASSWORD" --fault restart-no-answer
# Connection: close, so that the authenticated request goes on a fresh
# connection: curl sends a request again when a reused one closes unanswered.
get 127.0.0.20 "$CONTROL" -X PUT -H 'Content-Type: application/json' -H 'Connection: close' \
  --data-binary "$body" >/dev/null
check "restart-no-answer: the restart is done, then no answer (curl exit 52)" \
  '[ "$(cat "$WORK/rc")" = 52 ] && [ "$(grep -c "^restart port 1$" "$WORK/silent.log")" = 1 ]'
get 127.0.0.20 "$STATE/1" >/dev/null
check "restart-no-answer: status queries are answered" \
  '[ "$(code)" = 200 ]'

start odd 127.0.0.24 --password "$PASSWORD" --ports 4 --fault huge --fault attrs
xml="$(get 127.0.0.24 "$STATE/4")"
check "huge: status answer over 4096 bytes" \
  '[ "$(wc -c <"$WORK/body")" -gt 4096 ]'
check "attrs: elements carry attributes, no plain <speed>" \
  'grep -q "<speed unit=\"Mbps\">" "$WORK/body" && ! grep -q "<speed>" "$WORK/body"'
get 127.0.0.24 "$STATE/5" >/dev/null
check "--ports 4: port 5 gets 400" \
  '[ "$(code)" = 400 ]'

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; simulator logs:"
  for f in "$WORK"/*.log; do echo "== $f"; cat "$f"; done
  exit 1
fi
echo "all checks passed"
