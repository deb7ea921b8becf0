# The agent's long parts of the benchmark, sourced by bench/run-bench.sh for
# --soak and --scale: each starts its own simulators and Wine server, runs
# bench/agent_bench.py, prints its figures beside their targets and writes
# them to <tree>/bench-results.txt (and a copy, bench-results-soak.txt or
# bench-results-scale.txt, that the other runs do not overwrite). Neither
# needs a display. Uses ROOT, B, SOAK_MINUTES, cannot and the simulator
# functions of run-bench.sh.

SOAK_ADDRESSES="127.0.3.1 127.0.3.2 127.0.3.3 127.0.3.4 127.0.3.5 127.0.3.6 127.0.3.7 127.0.3.8"
SOAK_LISTEN=127.0.3.9:9750
SOAK_DEVICE=127.0.3.10:8554

# 256 switches: 127.0.4.1-200 and 127.0.5.1-56.
scale_addresses() {
  local i
  for i in $(seq 1 200); do printf '127.0.4.%d ' "$i"; done
  for i in $(seq 1 56); do printf '127.0.5.%d ' "$i"; done
}
SCALE_LISTEN=127.0.5.250:9750

agent_long_part() {
  local part=$1 work="$ROOT/$B/bench-run-$1" addresses
  case "$SOAK_MINUTES" in '' | *[!0-9]*) echo "run-bench: --soak-minutes takes whole minutes" >&2; exit 2 ;; esac
  [ "$part" = scale ] || [ "$SOAK_MINUTES" -ge 4 ] || { echo "run-bench: a soak takes at least 4 minutes" >&2; exit 2; }
  [ -f "$ROOT/$B/CMakeCache.txt" ] || cannot "$B/ is not a built Windows tree (run scripts/build.sh)"
  echo "==> Building what the benchmark runs ($B/)"
  cmake --build "$B" --target HCNetSDK zentrova-agent zentrova_process_watch -j 2 >/dev/null ||
    cannot "the build of $B/ failed"
  local sim
  sim="${ZENTROVA_BENCH_SIM:-$(sed -n 's/^ZENTROVA_SWITCH_SIM:FILEPATH=//p' "$ROOT/$B/CMakeCache.txt")}"
  [ -n "$sim" ] && [ -x "$sim" ] || cannot "no switch simulator at '$sim' (scripts/build.sh builds it)"
  "$ROOT/scripts/wine-prefix.sh"
  if [ "$part" = soak ]; then addresses=$SOAK_ADDRESSES; else addresses=$(scale_addresses); fi

  rm -rf "$work"
  mkdir -p "$work"
  local password
  password="bench-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
  (umask 077 && printf '%s\n' "$password" >"$work/agent-password")
  LONG_SIM_PIDS=""
  stop_long_simulators() {
    local pid
    for pid in $LONG_SIM_PIDS; do
      if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
      fi
    done
  }
  trap stop_long_simulators EXIT
  local address
  echo "==> Starting $(wc -w <<<"$addresses") switch simulators"
  mkdir -p "$work/simulators"
  for address in $addresses; do
    sim_launch "$sim" "$address:8000" "$work/simulators/$address.log" --ports 24 --user admin <<<"$password"
    LONG_SIM_PIDS="$LONG_SIM_PIDS $SIM_LAUNCHED_PID"
  done
  password=""
  set -- $LONG_SIM_PIDS
  for address in $addresses; do
    sim_wait_ready "$address:8000" "$work/simulators/$address.log" "$1" 30 ||
      cannot "a simulator does not listen on $address:8000"
    shift
  done

  local load_start rc=0 agent_exe="${ZENTROVA_BENCH_AGENT:-$ROOT/$B/zentrova-agent.exe}"
  load_start="$(cut -d' ' -f1-3 /proc/loadavg)"
  wineserver -k 2>/dev/null || true
  if [ "$part" = soak ]; then
    echo "==> The agent for $SOAK_MINUTES min: 8 switches at 1 s, 16 watched ports, a scrape every 5 s"
    # shellcheck disable=SC2086 # one argument per address
    python3 "$ROOT/bench/agent_bench.py" --soak "$SOAK_MINUTES" "$ROOT/$B/bench/zentrova_process_watch.exe" \
      "$agent_exe" "$ROOT/$B/HCNetSDK.dll" "$SOAK_LISTEN" "$work/agent-password" "$work" "$SOAK_DEVICE" \
      $addresses >"$work/soak.out" 2>&1 || rc=$?
  else
    echo "==> The agent with 256 switches at 15 s"
    # shellcheck disable=SC2086 # one argument per address
    python3 "$ROOT/bench/agent_bench.py" --scale "$ROOT/$B/bench/zentrova_process_watch.exe" \
      "$agent_exe" "$ROOT/$B/HCNetSDK.dll" "$SCALE_LISTEN" "$work/agent-password" "$work" \
      $addresses >"$work/scale.out" 2>&1 || rc=$?
  fi
  wineserver -k 2>/dev/null || true
  stop_long_simulators
  [ $rc -eq 0 ] || { cat "$work/$part.out" >&2; cannot "the $part measurement failed (outputs in $work/)"; }
  export LC_ALL=C

  local out="$work/$part.out" results="$ROOT/$B/bench-results.txt"
  value() { awk -v key="$1" '$1 == key { $1 = ""; sub(/^ /, ""); print; exit }' "$out"; }
  mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
  {
    echo "Zentrova benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "Load average (1, 5, 15 min): $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
    echo "Command: ZENTROVA_BUILD_DIR=$B bench/run-bench.sh $([ "$part" = soak ] && echo "--soak-minutes $SOAK_MINUTES" || echo --scale)"
    echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1); $(wine --version 2>/dev/null | head -n 1)"
    [ -z "${ZENTROVA_BENCH_AGENT:-}" ] || echo "Agent: $ZENTROVA_BENCH_AGENT (ZENTROVA_BENCH_AGENT)"
    echo
    if [ "$part" = soak ]; then
      local growth
      growth="$(value soak_rss_growth_kb_per_hour)"
      echo "Agent soak (8 simulators on 127.0.3.1-8 at Interval=1, ports 2 and 3 of each watched every 2 s in a dry run, curl on /metrics every 5 s)"
      printf '  run                     %s min, warm-up %s min (not counted)\n' "$(value soak_minutes)" "$(value soak_warmup_minutes)"
      printf '  VmRSS after the warm-up %s, at the end %s\n' "$(mib "$(value soak_rss_warm_kb)")" "$(mib "$(value soak_rss_end_kb)")"
      printf '  growth                  %s KiB an hour   target < 1 MiB an hour  %s\n' "$growth" \
        "$(awk -v g="$growth" 'BEGIN { print (g < 1024 ? "met" : "NOT MET") }')"
      printf '    least squares         %s KiB an hour (VmRSS every 10 s after the warm-up)\n' "$(value soak_rss_slope_kb_per_hour)"
      printf '    RssAnon               %s KiB an hour (the private part: heaps and stacks)\n' "$(value soak_anon_growth_kb_per_hour)"
      printf '  handles, threads        %s at the start, %s after the warm-up, %s at the end (Wine'"'"'s server, zentrova_process_watch)\n' \
        "$(value soak_handles_threads_start)" "$(value soak_handles_threads_warm)" "$(value soak_handles_threads_end)"
      printf '  Linux threads           %s after the warm-up and at the end; VmSize %s KiB\n' \
        "$(value soak_linux_threads_warm_end)" "$(value soak_vmsize_warm_end_kb)"
      printf '  scrapes good/bad        %s; device checks answered: %s\n' "$(value soak_scrapes_good_bad)" "$(value soak_device_checks)"
      echo "  samples: $work/soak/samples.txt"
    else
      echo "Agent with 256 switches (simulators on 127.0.4.1-200 and 127.0.5.1-56, Interval=15, after every switch's second scan)"
      printf '  switches scanned twice  %s of %s (%s up, %s ports answered in the latest scans)\n' \
        "$(value scale_scanned_twice)" "$(value scale_switches)" "$(value scale_up)" "$(value scale_ports)"
      printf '  scan duration           %s ms, median and longest of the latest scans\n' "$(value scale_scan_median_max_ms)"
      printf '  threads                 %s (Windows; %s Linux threads of the Wine process)\n' \
        "$(value scale_windows_threads)" "$(value scale_linux_threads)"
      printf '  handles                 %s\n' "$(value scale_handles)"
      printf '  VmRSS                   %s (RssAnon %s, VmSize %s)\n' "$(mib "$(value scale_rss_kb)")" \
        "$(mib "$(value scale_anon_kb)")" "$(mib "$(value scale_vmsize_kb)")"
      printf '  GET /metrics            %s ms median of 20 (curl, a new connection each); %s ms kept alive; %s bytes\n' \
        "$(value scale_metrics_median_ms)" "$(value scale_metrics_kept_median_ms)" "$(value scale_metrics_bytes)"
    fi
  } >"$results"
  cp "$results" "$ROOT/$B/bench-results-$part.txt"
  echo
  cat "$results"
  echo
  echo "(written to $B/bench-results.txt and $B/bench-results-$part.txt; raw outputs in $work/)"
}
