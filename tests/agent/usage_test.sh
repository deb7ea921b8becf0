#!/usr/bin/env bash
# The agent's usage errors, as a table: each command line gives exit 2 and
# one line "zentrova-agent: ..." on standard error naming what was wrong, in
# Japanese for a Japanese user and in English otherwise (never the option
# parser's own words); --help gives the help and exit 0.
#
#   usage_test.sh AGENT_EXE
set -uo pipefail
AGENT=$1
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
JAPANESE="$ROOT/scripts/wine-run"
ENGLISH="$ROOT/tests/cli/wine-run-english.sh"
COMMANDS="run, check, status, install, uninstall, set-password"

failures=0
# case ARGS JAPANESE ENGLISH: the line each user gets for ARGS (words split on spaces).
# Redirected, it comes in the console's code page: 932 for the Japanese user,
# 437 for the English one.
case_() {
  local args=$1 line
  for runner in "$JAPANESE|CP932|$2" "$ENGLISH|CP437|$3"; do
    local run=${runner%%|*} rest=${runner#*|}
    local codepage=${rest%%|*} expected=${rest#*|}
    # The last line: the English runner's shell may warn first about a
    # locale that this machine has not generated (Wine takes LANG all the same).
    line=$("$run" "$AGENT" $args 2>&1 >/dev/null | iconv -f "$codepage" -t UTF-8; exit "${PIPESTATUS[0]}")
    local rc=$?
    line=$(tail -n 1 <<<"$line")
    if [ $rc -ne 2 ] || [ "$line" != "zentrova-agent: $expected" ]; then
      echo "FAIL: '$args': exit $rc, got '$line', expected 'zentrova-agent: $expected'" >&2
      failures=$((failures + 1))
    else
      echo "ok: '$args': $line"
    fi
  done
}

case_ "frob" "不明なコマンド: frob（$COMMANDS）" "unknown command: frob ($COMMANDS)"
case_ "" "コマンドがありません（$COMMANDS）" "no command given ($COMMANDS)"
case_ "check --bogus" "不明なオプション: --bogus" "unknown option: --bogus"
case_ "check --bogus=1" "不明なオプション: --bogus" "unknown option: --bogus"
case_ "check extra" "余分な引数: extra" "unexpected argument: extra"
case_ "check --config" "値がありません: --config" "no value for --config"
case_ "set-password" "スイッチの名前がありません（set-password SWITCH）" "the switch's name is missing (set-password SWITCH)"
case_ "status --format xml" "--format の値が正しくありません: xml（text, json）" "invalid --format: xml (text, json)"

help=$("$JAPANESE" "$AGENT" status --help 2>/dev/null)
rc=$?
if [ $rc -eq 0 ] && grep -q "zentrova-agent status" <<<"$help" && grep -q -- "--format" <<<"$help"; then
  echo "ok: status --help"
else
  echo "FAIL: status --help: exit $rc, $help" >&2
  failures=$((failures + 1))
fi
echo "$failures failures"
[ $failures -eq 0 ]
