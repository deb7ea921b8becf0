#!/usr/bin/env bash
# Benchmark of Zentrova.exe under Wine on this machine. Not a test: it prints
# its figures beside their targets (met / not met) and writes them to
# <tree>/bench-results.txt; a missed target never makes it fail (it fails only
# when it cannot measure at all). Medians of RUNS runs (default 15; figures to
# quote need at least 10, fewer make a quick trial):
#
#   start-up      process start to the main window visible, as a ratio to the
#                 baseline dialog (bench/Baseline.cpp), the two started
#                 alternately by bench/ToolTimings.cpp;       target <= 1.3
#   status query  click on ステータス獲得 to the 21 rows painted, against a
#                 switch simulator on 127.0.0.52;             target <= 50 ms
#                 and as a ratio to the device library's own
#                 Login_V40 + STDXMLConfig, called directly;  target <= 1.5
#   size          Zentrova.exe;                               target < 1.5 MB
#   memory        peak working set of the tool after ten status queries
#
#   ZENTROVA_BUILD_DIR=build-x bench/run-bench.sh [RUNS]
#
# ZENTROVA_BENCH_SIM=PATH measures against another simulator binary than the
# tree's (the results name it).
#
# The tree (default build/) is built by scripts/build.sh. The script starts
# its own virtual X server and Wine server (it stops the tree's Wine server
# before and after: do not run it beside ./test on the same tree).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

ADDRESS=127.0.0.52
PORT=8000
HOLD_MS=3000  # how long the tool stays alive for the reading of /proc
# zentrova_timings looks for the window every POLL_MS ms. A loop without any
# pause floods the Wine server with window searches and slows both programs
# by about 30 ms on this 2-core machine, so it sleeps 1 ms between searches.
POLL_MS=1

B="${ZENTROVA_BUILD_DIR:-build}"
RUNS="${1:-15}"
if [ "$RUNS" = --in-xvfb ]; then RUNS="$2"; INNER=1; else INNER=0; fi
case "$RUNS" in '' | *[!0-9]*) echo "usage: $0 [RUNS] (figures: RUNS >= 10)" >&2; exit 2 ;; esac
[ "$RUNS" -ge 1 ] || { echo "run-bench: RUNS must be at least 1" >&2; exit 2; }
# The memory figure is taken after the tenth query: never fewer queries.
QUERY_RUNS=$((RUNS < 10 ? 10 : RUNS))

WORK="$ROOT/$B/bench-run"
RESULTS="$ROOT/$B/bench-results.txt"
TIMINGS="$ROOT/$B/bench/zentrova_timings.exe"
BASELINE="$ROOT/$B/bench/zentrova_baseline.exe"
winpath() { printf 'Z:%s' "$(sed 's#/#\\#g' <<<"$1")"; }

cannot() {
  echo "run-bench: cannot measure: $*" >&2
  exit 1
}

export WINEPREFIX="${WINEPREFIX:-$ROOT/$B/wineprefix}"
# shellcheck source=scripts/wine-env.sh
source "$ROOT/scripts/wine-env.sh"
# shellcheck source=scripts/simulators-lib.sh
source "$ROOT/scripts/simulators-lib.sh"

# --- Inside the virtual X server: the three measurements ---------------------
if [ $INNER -eq 1 ]; then
  EXE="$(winpath "$WORK/Zentrova.exe")"
  echo "    library alone: Login_V40 + STDXMLConfig, $RUNS times"
  wine "$TIMINGS" library "$(winpath "$WORK/HCNetSDK.dll")" "$ADDRESS" \
    "$(winpath "$WORK/Zentrova.defaults.ini")" "$RUNS" >"$WORK/library.out" 2>&1 ||
    { cat "$WORK/library.out" >&2; exit 1; }

  echo "    the tool: $QUERY_RUNS status queries"
  wine "$TIMINGS" query "$EXE" "$QUERY_RUNS" "$HOLD_MS" >"$WORK/query.out" 2>&1 &
  timings=$!
  # While zentrova_timings holds the tool, its Wine process's own figures.
  deadline=$((SECONDS + 300))
  until grep -q '^holding' "$WORK/query.out" 2>/dev/null; do
    kill -0 $timings 2>/dev/null || break
    [ $SECONDS -lt $deadline ] || break
    sleep 0.1
  done
  : >"$WORK/proc.out"
  # The tool's Wine process: its first argument is the exe's Windows path
  # (zentrova_timings's command line names the exe too, but later).
  for status in /proc/[0-9]*/status; do
    pid="${status#/proc/}"
    pid="${pid%/status}"
    if [ "$(head -z -n 1 "/proc/$pid/cmdline" 2>/dev/null | tr -d '\0')" = "$EXE" ]; then
      sed -n 's/^\(VmHWM\|VmRSS\):[[:space:]]*\([0-9]*\) kB$/proc_\1_kb \2/p' "$status" >>"$WORK/proc.out" 2>/dev/null || true
    fi
  done
  wait $timings || { cat "$WORK/query.out" >&2; exit 1; }

  echo "    start-up: the tool and the baseline dialog alternately, $RUNS times each"
  # The tool is ended from outside after each start: it writes no settings
  # at start-up, which the file's checksum before and after shows.
  md5sum <"$WORK/Zentrova.ini" >"$WORK/ini-before-startup.md5"
  wine "$TIMINGS" startup "$EXE" "$(winpath "$WORK/zentrova_baseline.exe")" "$RUNS" "$POLL_MS" >"$WORK/startup.out" 2>&1 ||
    { cat "$WORK/startup.out" >&2; exit 1; }
  md5sum <"$WORK/Zentrova.ini" >"$WORK/ini-after-startup.md5"
  exit 0
fi

# --- Outside: preparation, the X server, the report --------------------------
[ -f "$ROOT/$B/CMakeCache.txt" ] || cannot "$B/ is not a built Windows tree (run scripts/build.sh)"
echo "==> Building what the benchmark runs ($B/)"
cmake --build "$B" --target Zentrova HCNetSDK zentrova_timings zentrova_baseline -j 2 >/dev/null ||
  cannot "the build of $B/ failed"
SIM="${ZENTROVA_BENCH_SIM:-$(sed -n 's/^ZENTROVA_SWITCH_SIM:FILEPATH=//p' "$ROOT/$B/CMakeCache.txt")}"
[ -n "$SIM" ] && [ -x "$SIM" ] || cannot "no switch simulator at '$SIM' (scripts/build.sh builds it)"
"$ROOT/scripts/wine-prefix.sh"

# A scratch copy: the queries write Zentrova.ini, which must not land beside
# the tree's own Zentrova.exe. The settings name the simulator, so the tool's
# built-in address is never contacted; the password is a fresh one, given to
# the tool as the installation's default and never shown.
rm -rf "$WORK"
mkdir -p "$WORK"
cp "$ROOT/$B/Zentrova.exe" "$ROOT/$B/HCNetSDK.dll" "$BASELINE" "$WORK/"
PASSWORD="bench-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
printf '[PoE_HUB]\r\nLogin_Passwd=%s\r\n' "$PASSWORD" >"$WORK/Zentrova.defaults.ini"
printf '[PoE_HUB]\r\nIP_Address=%s\r\nLogin_ID=admin\r\n' "$ADDRESS" >"$WORK/Zentrova.ini"

SIM_PID=""
stop_simulator() {
  if [ -n "$SIM_PID" ] && kill -0 "$SIM_PID" 2>/dev/null; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
}
trap stop_simulator EXIT
echo "==> Starting a switch simulator on $ADDRESS:$PORT"
sim_launch "$SIM" "$ADDRESS:$PORT" "$WORK/simulator.log" --ports 24 --user admin <<<"$PASSWORD"
SIM_PID=$SIM_LAUNCHED_PID
unset PASSWORD
sim_wait_ready "$ADDRESS:$PORT" "$WORK/simulator.log" "$SIM_PID" ||
  cannot "the simulator does not listen on $ADDRESS:$PORT"

echo "==> Measuring under Wine in a virtual X server"
# A Wine server left over from an X display that has gone cannot create
# windows any more: a fresh one, stopped afterwards.
wineserver -k 2>/dev/null || true
rc=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --in-xvfb "$RUNS" || rc=$?
wineserver -k 2>/dev/null || true
stop_simulator
[ $rc -eq 0 ] || cannot "a measurement failed (outputs in $B/bench-run/)"
export LC_ALL=C  # figures with a decimal point, whatever the locale

# zentrova_timings's lines end in CRLF (text mode of the C run time).
value() { awk -v key="$1" '{ sub(/\r$/, "") } $1 == key { print $2; exit }' "$WORK/$2"; }
runs() { awk -v key="$1" '{ sub(/\r$/, "") } $1 == key { $1 = ""; sub(/^ /, ""); print; exit }' "$WORK/$2"; }
# verdict VALUE OP LIMIT: "met" or "not met"
verdict() { awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN {
  ok = (op == "<=") ? (v <= l) : (v < l); print (ok ? "met" : "NOT MET") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }

tool_start="$(value startup_tool_median_ms startup.out)"
base_start="$(value startup_baseline_median_ms startup.out)"
start_ratio="$(ratio "$tool_start" "$base_start")"
query_shown="$(value query_shown_median_ms query.out)"
query_handler="$(value query_handler_median_ms query.out)"
library="$(value library_query_median_ms library.out)"
query_ratio="$(ratio "$query_shown" "$library")"
first_query="$(runs query_shown_runs query.out | awk '{ print $1 }')"
size="$(stat -c %s "$ROOT/$B/Zentrova.exe")"
peak="$(value memory_after_10_peak_working_set_bytes query.out)"
start_peak="$(value memory_at_start_peak_working_set_bytes query.out)"
proc_hwm="$(value proc_VmHWM_kb proc.out)"
ini_unchanged="no"
cmp -s "$WORK/ini-before-startup.md5" "$WORK/ini-after-startup.md5" && ini_unchanged="yes"
ini_state="plain"
grep -q '^Login_Passwd=DPAPI:' "$WORK/Zentrova.ini" && ini_state="protected (DPAPI)"

{
  echo "Zentrova benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "Command: ZENTROVA_BUILD_DIR=$B bench/run-bench.sh $RUNS"
  echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1); $(wine --version 2>/dev/null | head -n 1), Xvfb, no window manager"
  [ "$RUNS" -ge 10 ] || echo "A trial with fewer than 10 runs: not figures to quote."
  echo "Medians of $RUNS runs ($QUERY_RUNS status queries); times from QueryPerformanceCounter in zentrova_timings (bench/ToolTimings.cpp)."
  [ -z "${ZENTROVA_BENCH_SIM:-}" ] || echo "Simulator: $SIM (ZENTROVA_BENCH_SIM)"
  echo
  echo "Start-up (process start to main window visible, window searched every $POLL_MS ms; alternated with the baseline; one warm-up pair not counted)"
  printf '  Zentrova.exe            %8.1f ms\n' "$tool_start"
  printf '  baseline dialog         %8.1f ms\n' "$base_start"
  printf '  ratio                   %8s      target <= 1.3    %s\n' "$start_ratio" "$(verdict "$start_ratio" '<=' 1.3)"
  echo "    runs, Zentrova: $(runs startup_tool_runs startup.out)"
  echo "    runs, baseline: $(runs startup_baseline_runs startup.out)"
  echo "    Zentrova.ini unchanged by the starts (each ended with TerminateProcess): $ini_unchanged"
  echo
  echo "Status query of port 1 (simulator on $ADDRESS:$PORT; the password saved $ini_state)"
  printf '  click to 21 rows painted %7.1f ms   target <= 50 ms  %s\n' "$query_shown" "$(verdict "$query_shown" '<=' 50)"
  printf '  click to handler done   %8.1f ms\n' "$query_handler"
  printf '  library alone           %8.1f ms   (Login_V40 + STDXMLConfig, called directly)\n' "$library"
  printf '  ratio                   %8s      target <= 1.5    %s\n' "$query_ratio" "$(verdict "$query_ratio" '<=' 1.5)"
  printf '  first query             %8.1f ms   (counted in the median)\n' "$first_query"
  echo "    runs, Zentrova: $(runs query_shown_runs query.out)"
  echo "    runs, library:  $(runs library_query_runs library.out)"
  echo
  echo "Size and memory"
  printf '  Zentrova.exe            %8d bytes (%s)   target < 1.5 MB (1500000 bytes)  %s\n' "$size" "$(mib "$size")" "$(verdict "$size" '<' 1500000)"
  printf '  peak working set after 10 queries  %s   (GetProcessMemoryInfo PeakWorkingSetSize from zentrova_timings)\n' "$(mib "$peak")"
  printf '  peak working set at start          %s\n' "$(mib "$start_peak")"
  if [ -n "$proc_hwm" ]; then
    printf '  VmHWM of the Wine process          %s   (/proc/PID/status, after all %d queries)\n' "$(mib $((proc_hwm * 1024)))" "$QUERY_RUNS"
  fi
} >"$RESULTS"

echo
cat "$RESULTS"
echo
echo "(written to $B/bench-results.txt; raw outputs in $B/bench-run/)"
