#!/usr/bin/env bash
# Benchmark of Zentrova.exe under Wine on this machine. Not a test: it prints
# its figures beside their targets (met / not met) and writes them to
# <tree>/bench-results.txt; a missed target never makes it fail (it fails only
# when it cannot measure at all). Medians of RUNS runs (default 15; figures to
# quote need at least 10, fewer make a quick trial):
#
#   start-up      process start to the main window visible, as a ratio to
#                 the tool's own dialog template shown by a
#                 bare program (bench/TemplateAlone.cpp);    target <= 1.10
#                 and to the baseline dialog
#                 (bench/Baseline.cpp), the three started in
#                 turn by bench/ToolTimings.cpp;              target <= 1.3
#   status query  click on ステータス獲得 to the 21 rows painted, against a
#                 switch simulator on 127.0.0.52;             target <= 50 ms
#                 and as a ratio to the device library's own
#                 Login_V40 + STDXMLConfig, called directly;  target <= 1.5
#   size          Zentrova.exe;                               target < 450 KB
#   memory        peak working set of the tool after ten status queries
#   port monitor  on the 24-port model against the simulator on 127.0.0.52:
#                 a scan (the monitor's own "所要 N ms", one a second) as
#                 a ratio to the library's 24 exchanges on one login, also
#                 one scan a second (back to back printed too); target <= 1.3
#                 the window's delay for a message posted
#                 every 10 ms, 99th percentile, during scans
#                 and during 5 s slow answers (127.0.0.53);  target <= 20 ms
#                 CPU time over 60 s at 2 s (GetProcessTimes,
#                 and /proc of the Wine process);            target <= 2% of a core
#                 working set after N minutes of 1 s scans
#                 against after 1 minute (N = 2, or 10
#                 with --long);                              target growth <= 1 MiB
#   agent         zentrova-agent.exe against 8 simulators on 127.0.0.111-118
#                 (bench/agent_bench.py; metrics on 127.0.0.119:9750):
#                 a 24-port scan at Interval=1 (its own
#                 zentrova_switch_scan_duration_seconds) as a ratio to the
#                 library's 24 exchanges one scan a second;  target <= 1.3
#                 8 switches scanned in parallel, as a ratio
#                 to one switch alone;                       target <= 1.5
#                 GET /metrics with 8 x 24 ports, median;    target < 5 ms
#                 CPU with 8 switches at 15 s (/proc);       target < 1% of a core
#                 VmRSS after N minutes against after 1
#                 minute (N as above; the target is for an
#                 hour, measured over 10 min with --long);   target growth < 1 MiB
#   endpoint      the same agent's /metrics under hostile clients (trickled
#                 heads, 1,000 kept-alive connections, endless headers):
#                 scrape times and VmRSS, bench/endpoint_bench.py (figures)
#
#   soak          (--soak, alone) the agent for an hour (--soak-minutes N or
#                 BENCH_SOAK_MINUTES for a trial) against 8 simulators on
#                 127.0.3.1-8 at Interval=1, two watched ports per switch
#                 (a listener of the benchmark on 127.0.3.10), /metrics
#                 scraped with curl every 5 s: VmRSS growth per hour from
#                 the end of the warm-up to the end;     target < 1 MiB an hour
#                 handles and threads at the start and the end
#   scale         (--scale, alone) 256 switches at Interval=15 (simulators
#                 on 127.0.4.1-200 and 127.0.5.1-56, metrics on
#                 127.0.5.250:9750): threads, handles, memory, the scrape
#                 time of /metrics                        (figures)
#
#   ZENTROVA_BUILD_DIR=build-x bench/run-bench.sh [--long] [--agent] [RUNS]
#   bench/run-bench.sh --soak [--soak-minutes N] | --scale
#
# --agent measures the library's scans and the agent only (the window, the
# status query and the port monitor are left out), for a quicker round.
#
# ZENTROVA_BENCH_SIM=PATH measures against another simulator binary than the
# tree's, ZENTROVA_BENCH_AGENT=PATH another zentrova-agent.exe and
# ZENTROVA_BENCH_TOOL=PATH another Zentrova.exe (an earlier build, to compare
# under the same load; the yardsticks stay the tree's); the results name them.
#
# The tree (default build/) is built by scripts/build.sh. The script starts
# its own virtual X server and Wine server (it stops the tree's Wine server
# before and after: do not run it beside ./test on the same tree).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

ADDRESS=127.0.0.52
SLOW_ADDRESS=127.0.0.53  # answers each status request after 5 s
AGENT_ADDRESSES="127.0.0.111 127.0.0.112 127.0.0.113 127.0.0.114 127.0.0.115 127.0.0.116 127.0.0.117 127.0.0.118"
AGENT_LISTEN=127.0.0.119:9750
PORT=8000
MONITOR_SCANS=20
CPU_SECONDS=60
HOLD_MS=3000  # how long the tool stays alive for the reading of /proc
# zentrova_timings looks for the window every POLL_MS ms. A loop without any
# pause floods the Wine server with window searches and slows both programs
# by about 30 ms on this 2-core machine, so it sleeps 1 ms between searches.
POLL_MS=1

B="${ZENTROVA_BUILD_DIR:-build}"
MEMORY_MINUTES="${BENCH_MEMORY_MINUTES:-2}"
AGENT_ONLY="${BENCH_AGENT_ONLY:-0}"
LONG_PART=""  # soak or scale: only that part of the agent's (bench/agent-soak-scale.sh)
SOAK_MINUTES="${BENCH_SOAK_MINUTES:-60}"
while :; do
  case "${1:-}" in
  --long) MEMORY_MINUTES=10 ;;
  --agent) AGENT_ONLY=1 ;;
  --soak) LONG_PART=soak ;;
  --soak-minutes)
    SOAK_MINUTES="${2:-}"
    LONG_PART=soak
    shift
    ;;
  --scale) LONG_PART=scale ;;
  *) break ;;
  esac
  shift
done
export BENCH_MEMORY_MINUTES="$MEMORY_MINUTES" BENCH_AGENT_ONLY="$AGENT_ONLY"
RUNS="${1:-15}"
if [ "$RUNS" = --in-xvfb ]; then RUNS="$2"; INNER=1; else INNER=0; fi
case "$RUNS" in '' | *[!0-9]*) echo "usage: $0 [--long] [--agent] [RUNS] (figures: RUNS >= 10)" >&2; exit 2 ;; esac
[ "$RUNS" -ge 1 ] || { echo "run-bench: RUNS must be at least 1" >&2; exit 2; }
# The memory figure is taken after the tenth query: never fewer queries.
QUERY_RUNS=$((RUNS < 10 ? 10 : RUNS))

WORK="$ROOT/$B/bench-run"
RESULTS="$ROOT/$B/bench-results.txt"
TIMINGS="$ROOT/$B/bench/zentrova_timings.exe"
BASELINE="$ROOT/$B/bench/zentrova_baseline.exe"
TEMPLATE_ALONE="$ROOT/$B/bench/zentrova_template.exe"
TOOL_EXE="${ZENTROVA_BENCH_TOOL:-$ROOT/$B/Zentrova.exe}"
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

if [ -n "$LONG_PART" ]; then
  # shellcheck source=bench/agent-soak-scale.sh
  source "$ROOT/bench/agent-soak-scale.sh"
  agent_long_part "$LONG_PART"
  exit
fi

# --- Inside the virtual X server: the three measurements ---------------------
if [ $INNER -eq 1 ]; then
  EXE="$(winpath "$WORK/Zentrova.exe")"
  echo "    library alone (through the device client): Login_V40 + STDXMLConfig, $RUNS times"
  wine "$TIMINGS" library "$(winpath "$WORK/HCNetSDK.dll")" "$ADDRESS" \
    "$(winpath "$WORK/Zentrova.defaults.ini")" "$RUNS" >"$WORK/library.out" 2>&1 ||
    { cat "$WORK/library.out" >&2; exit 1; }

  if [ "$AGENT_ONLY" -eq 0 ]; then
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

  echo "    start-up: the tool, its template alone and the baseline dialog in turn, $RUNS times each"
  # The tool is ended from outside after each start: it writes no settings
  # at start-up, which the file's checksum before and after shows.
  md5sum <"$WORK/Zentrova.ini" >"$WORK/ini-before-startup.md5"
  wine "$TIMINGS" startup "$EXE" "$(winpath "$WORK/zentrova_baseline.exe")" "$(winpath "$WORK/zentrova_template.exe")" \
    "$RUNS" "$POLL_MS" >"$WORK/startup.out" 2>&1 ||
    { cat "$WORK/startup.out" >&2; exit 1; }
  md5sum <"$WORK/Zentrova.ini" >"$WORK/ini-after-startup.md5"

  echo "    the port monitor: $MONITOR_SCANS scans, ${CPU_SECONDS} s of CPU time, $MEMORY_MINUTES min of working set, 12 s slow"
  wine "$TIMINGS" monitor "$EXE" "$SLOW_ADDRESS" "$MONITOR_SCANS" "$CPU_SECONDS" "$MEMORY_MINUTES" \
    >"$WORK/monitor.out" 2>&1 &
  timings=$!
  # The tool's CPU time as Linux counts it, over the same window.
  : >"$WORK/monitor-proc.out"
  for mark in start end; do
    until grep -q "^cpu_window_$mark" "$WORK/monitor.out" 2>/dev/null; do
      kill -0 $timings 2>/dev/null || break 2
      sleep 0.05
    done
    for status in /proc/[0-9]*/stat; do
      pid="${status#/proc/}"
      pid="${pid%/stat}"
      if [ "$(head -z -n 1 "/proc/$pid/cmdline" 2>/dev/null | tr -d '\0')" = "$EXE" ]; then
        # utime and stime, in clock ticks (fields 14 and 15, after the name in parentheses).
        sed 's/^.*) //' "$status" | awk -v m="$mark" -v hz="$(getconf CLK_TCK)" \
          '{ printf "proc_cpu_%s_ms %.0f\n", m, ($12 + $13) * 1000 / hz }' >>"$WORK/monitor-proc.out"
      fi
    done
  done
  wait $timings || { cat "$WORK/monitor.out" >&2; exit 1; }
  fi

  echo "    the agent: scans of 1 and 8 switches, /metrics, ${CPU_SECONDS} s of CPU time, $MEMORY_MINUTES min of VmRSS"
  # shellcheck disable=SC2086 # one argument per address
  python3 "$ROOT/bench/agent_bench.py" "$WORK/zentrova-agent.exe" "$WORK/HCNetSDK.dll" "$AGENT_LISTEN" \
    "$WORK/agent-password" "$WORK" "$CPU_SECONDS" "$MEMORY_MINUTES" $AGENT_ADDRESSES >"$WORK/agent.out" 2>&1 ||
    { cat "$WORK/agent.out" >&2; exit 1; }
  python3 "$ROOT/bench/endpoint_bench.py" "$WORK/zentrova-agent.exe" "$WORK/HCNetSDK.dll" "$AGENT_LISTEN" "$WORK/agent-password" "$WORK" $AGENT_ADDRESSES >"$WORK/endpoint.out" 2>&1 || { cat "$WORK/endpoint.out" >&2; exit 1; }
  exit 0
fi

# --- Outside: preparation, the X server, the report --------------------------
[ -f "$ROOT/$B/CMakeCache.txt" ] || cannot "$B/ is not a built Windows tree (run scripts/build.sh)"
echo "==> Building what the benchmark runs ($B/)"
cmake --build "$B" --target Zentrova HCNetSDK zentrova-agent zentrova_timings zentrova_baseline zentrova_template -j 2 >/dev/null ||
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
# Under the names the measurements use, whatever the files of
# ZENTROVA_BENCH_TOOL and ZENTROVA_BENCH_AGENT are called.
cp "$TOOL_EXE" "$WORK/Zentrova.exe"
cp "${ZENTROVA_BENCH_AGENT:-$ROOT/$B/zentrova-agent.exe}" "$WORK/zentrova-agent.exe"
cp "$ROOT/$B/HCNetSDK.dll" "$BASELINE" "$TEMPLATE_ALONE" "$WORK/"
PASSWORD="bench-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
printf '[PoE_HUB]\r\nLogin_Passwd=%s\r\n' "$PASSWORD" >"$WORK/Zentrova.defaults.ini"
printf '[PoE_HUB]\r\nIP_Address=%s\r\nLogin_ID=admin\r\n' "$ADDRESS" >"$WORK/Zentrova.ini"

SIM_PID=""
SLOW_PID=""
AGENT_SIM_PIDS=""
stop_simulator() {
  local pid
  for pid in $SIM_PID $SLOW_PID $AGENT_SIM_PIDS; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}
trap stop_simulator EXIT
echo "==> Starting a switch simulator on $ADDRESS:$PORT"
sim_launch "$SIM" "$ADDRESS:$PORT" "$WORK/simulator.log" --ports 24 --user admin <<<"$PASSWORD"
SIM_PID=$SIM_LAUNCHED_PID
# The agent's configuration takes the switches' password; agent_bench.py
# reads it from a file only its owner can read.
(umask 077 && printf '%s\n' "$PASSWORD" >"$WORK/agent-password")
for address in $AGENT_ADDRESSES; do
  sim_launch "$SIM" "$address:$PORT" "$WORK/agent-simulator-$address.log" --ports 24 --user admin <<<"$PASSWORD"
  AGENT_SIM_PIDS="$AGENT_SIM_PIDS $SIM_LAUNCHED_PID"
done
unset PASSWORD
sim_wait_ready "$ADDRESS:$PORT" "$WORK/simulator.log" "$SIM_PID" ||
  cannot "the simulator does not listen on $ADDRESS:$PORT"
SLOW_PASSWORD="$(sim_defaults_password "$WORK/Zentrova.defaults.ini")"
sim_launch "$SIM" "$SLOW_ADDRESS:$PORT" "$WORK/slow-simulator.log" --ports 24 --user admin \
  --fault slow --slow-seconds 5 <<<"$SLOW_PASSWORD"
SLOW_PID=$SIM_LAUNCHED_PID
unset SLOW_PASSWORD
sim_wait_ready "$SLOW_ADDRESS:$PORT" "$WORK/slow-simulator.log" "$SLOW_PID" ||
  cannot "the slow simulator does not listen on $SLOW_ADDRESS:$PORT"

set -- $AGENT_SIM_PIDS
for address in $AGENT_ADDRESSES; do
  sim_wait_ready "$address:$PORT" "$WORK/agent-simulator-$address.log" "$1" ||
    cannot "the agent's simulator does not listen on $address:$PORT"
  shift
done

echo "==> Measuring under Wine in a virtual X server"
load_start="$(cut -d' ' -f1-3 /proc/loadavg)"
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

lib_scan="$(value library_scan24_median_ms library.out)"
lib_scan_spaced="$(value library_scan24_spaced_median_ms library.out)"
if [ "$AGENT_ONLY" -eq 0 ]; then
tool_start="$(value startup_tool_median_ms startup.out)"
base_start="$(value startup_baseline_median_ms startup.out)"
template_start="$(value startup_template_median_ms startup.out)"
start_ratio="$(ratio "$tool_start" "$base_start")"
# Three decimals: the target's 1.10 is close enough to matter.
template_ratio="$(awk -v a="$tool_start" -v b="$template_start" 'BEGIN { printf "%.3f", a / b }')"
query_shown="$(value query_shown_median_ms query.out)"
query_handler="$(value query_handler_median_ms query.out)"
library="$(value library_query_median_ms library.out)"
query_ratio="$(ratio "$query_shown" "$library")"
first_query="$(runs query_shown_runs query.out | awk '{ print $1 }')"
size="$(stat -c %s "$TOOL_EXE")"
peak="$(value memory_after_10_peak_working_set_bytes query.out)"
start_peak="$(value memory_at_start_peak_working_set_bytes query.out)"
proc_hwm="$(value proc_VmHWM_kb proc.out)"
ini_unchanged="no"
cmp -s "$WORK/ini-before-startup.md5" "$WORK/ini-after-startup.md5" && ini_unchanged="yes"
ini_state="plain"
grep -q '^Login_Passwd=DPAPI:' "$WORK/Zentrova.ini" && ini_state="protected (DPAPI)"

mon_scan="$(value monitor_scan_median_ms monitor.out)"
scan_ratio="$(ratio "$mon_scan" "$lib_scan_spaced")"
delay_scan="$(value monitor_delay_scanning_p99_ms monitor.out)"
delay_slow="$(value monitor_delay_slow_p99_ms monitor.out)"
cpu_ms="$(value monitor_cpu_ms monitor.out)"
cpu_wall="$(value monitor_cpu_wall_ms monitor.out)"
cpu_pct="$(awk -v c="$cpu_ms" -v w="$cpu_wall" 'BEGIN { printf "%.2f", 100 * c / w }')"
proc_start="$(value proc_cpu_start_ms monitor-proc.out)"
proc_end="$(value proc_cpu_end_ms monitor-proc.out)"
proc_cpu_pct=""
if [ -n "$proc_start" ] && [ -n "$proc_end" ]; then
  proc_cpu_pct="$(awk -v a="$proc_start" -v b="$proc_end" -v w="$cpu_wall" 'BEGIN { printf "%.2f", 100 * (b - a) / w }')"
fi
ws1="$(value monitor_working_set_1min_bytes monitor.out)"
ws2="$(value monitor_working_set_end_bytes monitor.out)"
pv1="$(value monitor_private_1min_bytes monitor.out)"
pv2="$(value monitor_private_end_bytes monitor.out)"
growth=$((ws2 - ws1))
fi
agent_scan1="$(value agent_scan1_median_ms agent.out)"
agent_scan8="$(value agent_scan8_median_ms agent.out)"
agent_scan_ratio="$(ratio "$agent_scan1" "$lib_scan_spaced")"
agent_parallel_ratio="$(ratio "$agent_scan8" "$agent_scan1")"
agent_metrics="$(value agent_metrics_median_ms agent.out)"
agent_cpu_pct="$(awk -v c="$(value agent_cpu_ms agent.out)" -v w="$(value agent_cpu_wall_ms agent.out)" \
  'BEGIN { printf "%.2f", 100 * c / w }')"
agent_rss1="$(value agent_rss_1min_kb agent.out)"
agent_rss2="$(value agent_rss_end_kb agent.out)"
agent_growth=$(((agent_rss2 - agent_rss1) * 1024))
# The agent's exchanges as its switches saw them: requests, the connections
# they came over (client address and port) and the digest challenges; the
# first switch is in every part of the run, the others only with eight.
agent_wire=""
for address in $AGENT_ADDRESSES; do
  agent_wire="$agent_wire$(awk -v a="${address##*.}" '$3 ~ /^\// && NF >= 6 { n++; c[$1] = 1; if ($4 == 401) u++ }
    END { printf " .%s %d/%d/%d", a, n, length(c), u }' "$WORK/agent-simulator-$address.log")"
done
load="$(cut -d' ' -f1-3 /proc/loadavg)"

{
  echo "Zentrova benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "Load average (1, 5, 15 min): $load_start at the start, $load at the end"
  echo "Command: ZENTROVA_BUILD_DIR=$B bench/run-bench.sh $([ "$MEMORY_MINUTES" -lt 10 ] || echo "--long ")$([ "$AGENT_ONLY" -eq 0 ] || echo "--agent ")$RUNS"
  echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1); $(wine --version 2>/dev/null | head -n 1), Xvfb, no window manager"
  [ "$RUNS" -ge 10 ] || echo "A trial with fewer than 10 runs: not figures to quote."
  echo "Medians of $RUNS runs ($QUERY_RUNS status queries); times from QueryPerformanceCounter in zentrova_timings (bench/ToolTimings.cpp)."
  [ -z "${ZENTROVA_BENCH_SIM:-}" ] || echo "Simulator: $SIM (ZENTROVA_BENCH_SIM)"
  [ -z "${ZENTROVA_BENCH_AGENT:-}" ] || echo "Agent: $ZENTROVA_BENCH_AGENT (ZENTROVA_BENCH_AGENT)"
  [ -z "${ZENTROVA_BENCH_TOOL:-}" ] || echo "Tool: $ZENTROVA_BENCH_TOOL (ZENTROVA_BENCH_TOOL)"
  if [ "$AGENT_ONLY" -eq 0 ]; then
  echo
  echo "Start-up (process start to main window visible, window searched every $POLL_MS ms; the three programs in turn; one warm-up round not counted)"
  printf '  Zentrova.exe            %8.1f ms\n' "$tool_start"
  printf '  its template alone      %8.1f ms   (the same dialog resource shown by a bare program)\n' "$template_start"
  printf '  ratio                   %8s      target <= 1.10   %s\n' "$template_ratio" "$(verdict "$template_ratio" '<=' 1.10)"
  printf '  baseline dialog         %8.1f ms   (one list view)\n' "$base_start"
  printf '  ratio                   %8s      target <= 1.3    %s\n' "$start_ratio" "$(verdict "$start_ratio" '<=' 1.3)"
  echo "    runs, Zentrova: $(runs startup_tool_runs startup.out)"
  echo "    runs, template: $(runs startup_template_runs startup.out)"
  echo "    runs, baseline: $(runs startup_baseline_runs startup.out)"
  echo "    Zentrova.ini unchanged by the starts (each ended with TerminateProcess): $ini_unchanged"
  echo
  echo "Status query of port 1 (simulator on $ADDRESS:$PORT; the password saved $ini_state)"
  printf '  click to 21 rows painted %7.1f ms   target <= 50 ms  %s\n' "$query_shown" "$(verdict "$query_shown" '<=' 50)"
  printf '  click to handler done   %8.1f ms\n' "$query_handler"
  printf '  library alone           %8.1f ms   (Login_V40 + STDXMLConfig through the device client)\n' "$library"
  printf '  ratio                   %8s      target <= 1.5    %s\n' "$query_ratio" "$(verdict "$query_ratio" '<=' 1.5)"
  printf '  first query             %8.1f ms   (counted in the median)\n' "$first_query"
  echo "    runs, Zentrova: $(runs query_shown_runs query.out)"
  echo "    runs, library:  $(runs library_query_runs library.out)"
  echo
  echo "Size and memory"
  printf '  Zentrova.exe            %8d bytes (%s)   target < 450 KB (450000 bytes)  %s\n' "$size" "$(mib "$size")" "$(verdict "$size" '<' 450000)"
  printf '  peak working set after 10 queries  %s   (GetProcessMemoryInfo PeakWorkingSetSize from zentrova_timings)\n' "$(mib "$peak")"
  printf '  peak working set at start          %s\n' "$(mib "$start_peak")"
  if [ -n "$proc_hwm" ]; then
    printf '  VmHWM of the Wine process          %s   (/proc/PID/status, after all %d queries)\n' "$(mib $((proc_hwm * 1024)))" "$QUERY_RUNS"
  fi
  echo
  echo "Port monitor, 24-port model (simulator on $ADDRESS:$PORT; window delay = a marker posted to the port table every 10 ms until the window has taken it, polled every 1 ms)"
  printf '  scan, the monitor'"'"'s own  %7.1f ms   (median of %d scans at 1 s, status bar "所要 N ms"; %.1f ms while probed)\n' \
    "$mon_scan" "$MONITOR_SCANS" "$(value monitor_scan_probed_median_ms monitor.out)"
  printf '  library, 24 exchanges   %8.1f ms   (one login, ports 1 to 24, one scan a second as the monitor, median of %d)\n' "$lib_scan_spaced" "$(( RUNS > 20 ? RUNS : 20 ))"
  printf '    back to back          %8.1f ms   (the same scans without the second between them)\n' "$lib_scan"
  printf '  ratio                   %8s      target <= 1.3    %s\n' "$scan_ratio" "$(verdict "$scan_ratio" '<=' 1.3)"
  printf '  window delay, scanning  %8.1f ms p99 (median %.1f, max %.1f, %d samples)   target <= 20 ms  %s\n' \
    "$delay_scan" "$(value monitor_delay_scanning_median_ms monitor.out)" "$(value monitor_delay_scanning_max_ms monitor.out)" \
    "$(value monitor_delay_scanning_samples monitor.out)" "$(verdict "$delay_scan" '<=' 20)"
  printf '  window delay, 5 s slow  %8.1f ms p99 (median %.1f, max %.1f, %d samples, 127.0.0.53)   target <= 20 ms  %s\n' \
    "$delay_slow" "$(value monitor_delay_slow_median_ms monitor.out)" "$(value monitor_delay_slow_max_ms monitor.out)" \
    "$(value monitor_delay_slow_samples monitor.out)" "$(verdict "$delay_slow" '<=' 20)"
  printf '  CPU, %d s at 2 s         %7.2f %% of a core (/proc/PID/stat utime+stime of the tool'"'"'s Wine process)   target <= 2%%  %s\n' \
    "$CPU_SECONDS" "${proc_cpu_pct:-0}" "$([ -n "$proc_cpu_pct" ] && verdict "$proc_cpu_pct" '<=' 2 || echo "not measured")"
  printf '    GetProcessTimes from outside: %.0f ms in %.1f s (%.2f %%)%s\n' "$cpu_ms" \
    "$(awk -v w="$cpu_wall" 'BEGIN { print w / 1000 }')" "$cpu_pct" \
    "$(awk -v c="$cpu_ms" 'BEGIN { if (c == 0) print "; Wine does not advance another process'"'"'s times (measured)" }')"
  printf '  working set, 1 min      %s   (GetProcessMemoryInfo; private %s)\n' "$(mib "$ws1")" "$(mib "$pv1")"
  printf '  working set, %2d min     %s   (private %s)\n' "$MEMORY_MINUTES" "$(mib "$ws2")" "$(mib "$pv2")"
  printf '  growth                  %s   target <= 1 MiB  %s%s\n' "$(mib "$growth")" "$(verdict "$growth" '<=' 1048576)" \
    "$([ "$MEMORY_MINUTES" -ge 10 ] || echo "   (a short trial: --long measures 10 min)")"
  fi
  echo
  echo "Agent (zentrova-agent.exe, 24-port simulators on 127.0.0.111-118, metrics on $AGENT_LISTEN)"
  printf '  scan, one switch        %8.1f ms   (its own scan duration at Interval=1, median of 20 scans)\n' "$agent_scan1"
  printf '  ratio to the library    %8s      (library, 24 exchanges one scan a second: %.1f ms)   target <= 1.3  %s\n' \
    "$agent_scan_ratio" "$lib_scan_spaced" "$(verdict "$agent_scan_ratio" '<=' 1.3)"
  printf '  scan, 8 switches        %8.1f ms   (median of every switch'"'"'s scans, 20 each)\n' "$agent_scan8"
  printf '  ratio to one switch     %8s      target <= 1.5  %s\n' "$agent_parallel_ratio" "$(verdict "$agent_parallel_ratio" '<=' 1.5)"
  echo "    CPU time of a round of eight scans (ms per second at Interval=1): agent, Wine server, simulators: $(runs agent_scan8_round_cpu_ms agent.out)"
  printf '  GET /metrics, 8 x 24    %8.2f ms   median of 200 (p99 %.2f; curl time_total)   target < 5 ms  %s\n' \
    "$agent_metrics" "$(value agent_metrics_p99_ms agent.out)" "$(verdict "$agent_metrics" '<' 5)"
  printf '    curl, a 404           %8.2f ms   median of 200 (a few bytes: curl and the connection alone)\n' \
    "$(value agent_404_median_ms agent.out)"
  printf '    one kept connection   %8.2f ms   median of 200 (p99 %.2f; kept alive as Prometheus keeps it; the agent closed it %d times)\n' \
    "$(value agent_metrics_kept_median_ms agent.out)" "$(value agent_metrics_kept_p99_ms agent.out)" \
    "$(value agent_metrics_kept_closed agent.out)"
  echo "    requests/connections/401 answers per switch:$agent_wire"
  printf '  CPU, 8 switches at 15 s %7.2f %% of a core over %d s (/proc utime+stime of the Wine process)   target < 1%%  %s\n' \
    "$agent_cpu_pct" "$CPU_SECONDS" "$(verdict "$agent_cpu_pct" '<' 1)"
  printf '    beside it             %8s ms of the Wine server, %s ms of the simulators in the same %d s\n' \
    "$(value agent_cpu_wineserver_ms agent.out)" "$(value agent_cpu_switches_ms agent.out)" "$CPU_SECONDS"
  printf '    wake-ups              %8s /s  (context switches of the Wine process'"'"'s threads; per thread: %s)\n' \
    "$(value agent_wakeups_per_s agent.out)" "$(value agent_wakeups_threads agent.out)"
  printf '  VmRSS, 1 min            %s\n' "$(mib $((agent_rss1 * 1024)))"
  printf '  VmRSS, %2d min           %s\n' "$MEMORY_MINUTES" "$(mib $((agent_rss2 * 1024)))"
  printf '  growth                  %s   target < 1 MiB in an hour  %s   (measured over %d min%s)\n' \
    "$(mib "$agent_growth")" "$(verdict "$agent_growth" '<' 1048576)" "$MEMORY_MINUTES" \
    "$([ "$MEMORY_MINUTES" -ge 10 ] || echo "; --long measures 10 min")"
  echo; cat "$WORK/endpoint.out"  # bench/endpoint_bench.py's own section
} >"$RESULTS"

echo
cat "$RESULTS"
echo
echo "(written to $B/bench-results.txt; raw outputs in $B/bench-run/)"
