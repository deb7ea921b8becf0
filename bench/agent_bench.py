#!/usr/bin/env python3
"""The agent's part of the benchmark (bench/run-bench.sh): zentrova-agent.exe
under Wine against switch simulators already listening on ADDRESSES (TCP port
8000), scraped with curl on LISTEN. Prints "name value" lines:

  agent_scan1_median_ms      one switch at Interval=1: the agent's own
                             zentrova_switch_scan_duration_seconds, median
  agent_scan8_median_ms      eight switches at Interval=1: the median of all
                             eight switches' scans
  agent_scan8_round_cpu_ms   meanwhile, CPU time per second (one round of
                             eight scans): the agent, the Wine server, the
                             simulators
  agent_metrics_median_ms    GET /metrics with 8 x 24 ports (curl's
                             time_total: a new connection each time, with
                             curl's own start), median of SCRAPES
  agent_404_median_ms        curl's time_total for a 404 (a few bytes):
                             curl and the connection without the text
  agent_metrics_kept_median_ms   the same over one kept-alive connection, as
                             Prometheus scrapes (http.client, perf_counter
                             from the request to the body's last byte)
  agent_cpu_ms, agent_cpu_wall_ms   utime+stime of the agent's Wine process
                             (/proc) over CPU_SECONDS with 8 switches at 15 s
  agent_cpu_wineserver_ms, agent_cpu_switches_ms   the same for the Wine
                             server and the eight simulators
  agent_wakeups_per_s, agent_wakeups_threads   context switches of the
                             process's threads in that time, per second:
                             all, and each thread's (most first)
  agent_rss_1min_kb, agent_rss_end_kb   VmRSS after 1 and MEMORY_MINUTES
                             minutes of the same run

  agent_bench.py AGENT_EXE LIBRARY LISTEN PASSWORD_FILE WORK CPU_SECONDS MEMORY_MINUTES ADDRESS...

The long parts (bench/agent-soak-scale.sh), the agent started through
zentrova_process_watch (WATCH_EXE) for its handle and thread counts:

  agent_bench.py --soak MINUTES WATCH_EXE AGENT_EXE LIBRARY LISTEN PASSWORD_FILE WORK DEVICE ADDRESS...
      the switches at Interval=1, ports 2 and 3 of each watching DEVICE (a
      TCP listener this script runs) every 2 s in a dry run, curl on /metrics
      every 5 s; VmRSS every 10 s into WORK/soak/samples.txt; prints soak_*
      lines: the growth per hour after the warm-up, handles and threads
  agent_bench.py --scale WATCH_EXE AGENT_EXE LIBRARY LISTEN PASSWORD_FILE WORK ADDRESS...
      the switches at Interval=15: once each was scanned twice, scale_* lines
      (threads, handles, memory, the scrape time of /metrics)

Only processes this script started are stopped, by their process IDs.
Loopback only; every wait is bounded.
"""
import http.client
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time

WINE = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "wine-run")]
SCANS = 20
SCRAPES = 200


def fail(text):
    print("agent_bench: " + text, file=sys.stderr, flush=True)
    sys.exit(1)


def scrape(listen, path="/metrics"):
    result = subprocess.run(["curl", "--silent", "--max-time", "5", "-o", "-", "-w", "\n%{time_total}",
                             "http://%s%s" % (listen, path)], capture_output=True, text=True)
    body, _, seconds = result.stdout.rpartition("\n")
    return (body if result.returncode == 0 else None), float(seconds or 0)


def fetch(listen):
    """/metrics over a new connection without starting a process: the scans'
    figures are read this way, so that no curl starts beside the agent."""
    host, port = listen.rsplit(":", 1)
    connection = http.client.HTTPConnection(host, int(port), timeout=5)
    try:
        connection.request("GET", "/metrics")
        response = connection.getresponse()
        body = response.read().decode()
        return body if response.status == 200 else None
    except OSError:
        return None
    finally:
        connection.close()


def kept_alive_times(listen, count, switches=8):
    """Milliseconds of COUNT scrapes over a kept-alive connection, and how
    often the agent closed it (http.client then opens a new one, within the
    next scrape's time)."""
    host, port = listen.rsplit(":", 1)
    connection = http.client.HTTPConnection(host, int(port), timeout=5)
    times = []
    closed = 0
    try:
        for _ in range(count):
            start = time.perf_counter()
            connection.request("GET", "/metrics")
            response = connection.getresponse()
            body = response.read().decode()
            times.append((time.perf_counter() - start) * 1000)
            if response.status != 200 or (switches and body.count("zentrova_port_link_up{") != switches * 24):
                fail("a kept-alive scrape without %d x 24 ports" % switches)
            closed += response.will_close
    finally:
        connection.close()
    return times, closed


def durations(text):
    """Each switch's latest scan: {switch: (last scan time, duration)}."""
    last = dict(re.findall(r'^zentrova_switch_last_scan_timestamp_seconds\{switch="([^"]*)"\} (\S+)$', text, re.M))
    took = dict(re.findall(r'^zentrova_switch_scan_duration_seconds\{switch="([^"]*)"\} (\S+)$', text, re.M))
    return {name: (float(last[name]), float(took[name])) for name in took if name in last}


def write_config(folder, listen, interval, addresses, password, device=None):
    """DEVICE ("A.B.C.D:PORT"): ports 2 and 3 of every switch watch it every
    2 s, in a dry run (nothing is ever restarted)."""
    path = os.path.join(folder, "Zentrova.agent.ini")
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("[Agent]\nListen=%s\nInterval=%d\n" % (listen, interval))
        if device:
            f.write("DryRun=1\n")
        for i, address in enumerate(addresses):
            f.write("[Switch s%d]\nAddress=%s\nModel=24\nLogin_ID=admin\nLogin_Passwd=%s\n" % (i + 1, address, password))
            for port in (2, 3) if device else ():
                f.write("Port%d.Watch=tcp:%s\nPort%d.Every=2\n" % (port, device, port))
    os.chmod(path, 0o600)


def parent_pids():
    """{pid: parent pid} of every process now."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
    return parents


def first_argument(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().split(b"\0")[0].decode(errors="replace")
    except OSError:
        return ""


def environment(pid):
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            return f.read().split(b"\0")
    except OSError:
        return []


def runs_exe(pid, exe):
    """Whether process PID is the Wine process of EXE: its first argument names
    the exe (as a Windows or a Linux path)."""
    return re.split(r"[\\/]", first_argument(pid))[-1].lower() == os.path.basename(exe).lower()


class Agent:
    """The agent started by this benchmark, and only it: wine-run execs Wine,
    which runs the program in the process started (measured with Debian's
    Wine 8); a Wine that kept a launcher would run it in a descendant of that
    process. Nothing is ever looked up or stopped by its name alone."""

    def __init__(self, folder):
        self.log = open(os.path.join(folder, "agent.log"), "w")
        self.exe = os.path.join(folder, "zentrova-agent.exe")
        self.process = subprocess.Popen(WINE + [self.exe, "run"], stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=folder)

    def wine_pid(self):
        """The agent's Wine process: the process started, or the first of its
        descendants, that runs the exe; None before Wine has started it."""
        parents = parent_pids()
        queue = [self.process.pid]
        while queue:
            pid = queue.pop(0)
            if runs_exe(pid, self.exe):
                return pid
            queue.extend(child for child, parent in parents.items() if parent == pid)
        return None

    def stop(self):
        pid = self.wine_pid()
        if pid and pid != self.process.pid:
            os.kill(pid, signal.SIGKILL)
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        self.log.close()


class WatchedAgent:
    """The agent started through zentrova_process_watch, which reports the
    handle and thread counts that Wine's server keeps. Wine starts a program's
    child detached (its parent becomes process 1, measured), so the agent's
    Wine process is found by a fresh token this benchmark puts in the watch's
    environment, which Wine hands on to the child, and by the exe it runs."""

    def __init__(self, folder, watch_exe, seconds):
        self.log_path = os.path.join(folder, "agent.log")
        self.log = open(self.log_path, "w")
        self.exe = os.path.join(folder, "zentrova-agent.exe")
        self.token = b"ZENTROVA_BENCH_AGENT_TOKEN=" + os.urandom(12).hex().encode()
        env = dict(os.environ)
        key, value = self.token.decode().split("=", 1)
        env[key] = value
        self.process = subprocess.Popen(WINE + [watch_exe, str(seconds), windows_path(self.exe), "run"],
                                        stdout=self.log, stderr=subprocess.STDOUT, cwd=folder, env=env)
        self.pid = None

    def wine_pid(self):
        if self.pid and runs_exe(self.pid, self.exe):
            return self.pid
        for pid in parent_pids():
            if pid != self.process.pid and runs_exe(pid, self.exe) and self.token in environment(pid):
                self.pid = pid
                return pid
        return None

    def figures(self):
        """The watch's latest (handles, threads), or None."""
        with open(self.log_path, errors="replace") as f:
            found = re.findall(r"^watch figures handles (\d+) threads (\d+)", f.read(), re.M)
        return tuple(int(v) for v in found[-1]) if found else None

    def stop(self):
        pid = self.wine_pid()
        if pid:
            os.kill(pid, signal.SIGKILL)
        try:
            self.process.wait(timeout=15)  # the watch ends with its child
        except subprocess.TimeoutExpired:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        self.log.close()


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def cpu_ms(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def helper_pids(addresses):
    """The Wine server of this prefix and the switch simulators on ADDRESSES:
    the other processes a scan costs CPU time in."""
    prefix = os.environ.get("WINEPREFIX", "").encode()
    listens = {("%s:8000" % a).encode() for a in addresses}
    server, simulators = None, []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                args = f.read().split(b"\0")
            with open("/proc/%s/environ" % entry, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        name = os.path.basename(args[0])
        if name.startswith(b"wineserver") and prefix and b"WINEPREFIX=" + prefix in environment:
            server = int(entry)
        elif b"zentrova-switch-sim" in name and listens & set(args):
            simulators.append(int(entry))
    return server, simulators


def switches_by_thread(pid):
    """{thread id: voluntary + involuntary context switches} of the process:
    how often each thread woke (a thread that waits wakes once per switch)."""
    counts = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                text = f.read()
        except OSError:
            continue
        counts[tid] = sum(int(v) for v in re.findall(r"^(?:non)?voluntary_ctxt_switches:\s*(\d+)", text, re.M))
    return counts


def memory_kb(pid):
    """VmRSS, RssAnon (its private part: heaps, stacks) and VmSize of PID, and
    its Linux threads (Wine's own among them)."""
    with open("/proc/%d/status" % pid) as f:
        text = f.read()
    value = lambda key: int(re.search(r"^%s:\s*(\d+)" % key, text, re.M).group(1))
    return value("VmRSS"), value("RssAnon"), value("VmSize"), value("Threads")


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"^VmRSS:\s*(\d+) kB", f.read(), re.M).group(1))


def scan_median(listen, switches, deadline_seconds):
    """Collects SCANS new scans of every switch; returns the median in ms."""
    seen = {}
    samples = []
    deadline = time.monotonic() + deadline_seconds
    while time.monotonic() < deadline and len(samples) < SCANS * switches:
        text = fetch(listen)
        if text:
            for name, (stamp, took) in durations(text).items():
                if stamp and seen.get(name) != stamp:
                    if name in seen:  # the first scan seen may be older than the agent's start-up
                        samples.append(took * 1000)
                    seen[name] = stamp
        time.sleep(0.5)  # scans are a second apart: none is missed
    if len(samples) < SCANS * switches // 2:
        fail("only %d scans seen in %d s" % (len(samples), deadline_seconds))
    return statistics.median(samples)


class DeviceListener:
    """The watched device: a TCP listener on loopback that accepts and closes,
    counting the checks."""

    def __init__(self, address):
        host, port = address.rsplit(":", 1)
        self.socket = socket.create_server((host, int(port)))
        self.socket.settimeout(0.5)
        self.accepted = 0
        self.running = True
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while self.running:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                continue
            connection.close()
            self.accepted += 1

    def close(self):
        self.running = False
        self.thread.join()
        self.socket.close()


class Scraper:
    """curl on /metrics every SECONDS, as a Prometheus would scrape; counts the
    scrapes that got every switch's ports."""

    def __init__(self, listen, switches, seconds):
        self.listen, self.switches, self.seconds = listen, switches, seconds
        self.good = self.bad = 0
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopping.wait(self.seconds):
            text, _ = scrape(self.listen)
            if text is not None and text.count("zentrova_port_link_up{") == 24 * self.switches:
                self.good += 1
            else:
                self.bad += 1

    def stop(self):
        self.stopping.set()
        self.thread.join()


def prepare(work, name, agent_exe, library, watch_exe):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for path in (agent_exe, library, watch_exe):
        shutil.copy(path, folder)
    return folder


def wait_for_pid(agent, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pid = agent.wine_pid()
        if pid:
            return pid
        time.sleep(0.5)
    fail("the agent's Wine process was not found")


def soak(minutes, watch_exe, agent_exe, library, listen, password, work, device, addresses):
    """MINUTES with 8 switches at Interval=1, two watched ports each (every
    2 s, dry run) and a scrape every 5 s; VmRSS every 10 s. The growth is the
    end against the end of the warm-up (a quarter of the run, at most 5 min),
    per hour."""
    folder = prepare(work, "soak", agent_exe, library, watch_exe)
    write_config(folder, listen, 1, addresses, password, device)
    listener = DeviceListener(device)
    agent = WatchedAgent(folder, os.path.join(folder, os.path.basename(watch_exe)), 5)
    scraper = None
    try:
        pid = wait_for_pid(agent)
        scraper = Scraper(listen, len(addresses), 5)
        started = time.monotonic()
        warmup = min(5 * 60, minutes * 60 / 4)
        samples = []  # (seconds, VmRSS, RssAnon, VmSize, Linux threads)
        first_figures = None
        warm = None
        with open(os.path.join(folder, "samples.txt"), "w") as out:
            out.write("seconds vmrss_kb rssanon_kb vmsize_kb linux_threads handles windows_threads\n")
            while time.monotonic() - started < minutes * 60:
                time.sleep(10)
                if agent.process.poll() is not None or not agent.wine_pid():
                    fail("the agent ended during the soak (its log: %s)" % agent.log_path)
                now = time.monotonic() - started
                figures = agent.figures()
                samples.append((now,) + memory_kb(pid))
                # The start: the first count once the agent runs its threads
                # (the watch's first line comes before its main thread began).
                if not first_figures and figures and figures[1] > 1:
                    first_figures = figures
                if warm is None and now >= warmup:
                    warm = (samples[-1], figures)
                out.write("%.0f %d %d %d %d %s\n" % (samples[-1] + (" ".join(map(str, figures or ("-", "-"))),)))
                out.flush()
        end, end_figures = samples[-1], agent.figures()
        (t0, rss0, anon0, size0, threads0), figures0 = warm
        hours = (end[0] - t0) / 3600
        print("soak_minutes %.1f" % (end[0] / 60), flush=True)
        print("soak_warmup_minutes %.1f" % (t0 / 60), flush=True)
        print("soak_rss_warm_kb %d" % rss0, flush=True)
        print("soak_rss_end_kb %d" % end[1], flush=True)
        print("soak_rss_growth_kb_per_hour %.0f" % ((end[1] - rss0) / hours), flush=True)
        print("soak_anon_growth_kb_per_hour %.0f" % ((end[2] - anon0) / hours), flush=True)
        # Least squares over the samples after the warm-up: one late jump or
        # a late release shows against the end-to-end figure.
        later = [(t, r) for t, r, *_ in samples if t >= t0]
        mean_t = statistics.fmean(t for t, _ in later)
        mean_r = statistics.fmean(r for _, r in later)
        slope = sum((t - mean_t) * (r - mean_r) for t, r in later) / sum((t - mean_t) ** 2 for t, _ in later)
        print("soak_rss_slope_kb_per_hour %.0f" % (slope * 3600), flush=True)
        print("soak_vmsize_warm_end_kb %d %d" % (size0, end[3]), flush=True)
        print("soak_linux_threads_warm_end %d %d" % (threads0, end[4]), flush=True)
        for name, value in (("start", first_figures), ("warm", figures0), ("end", end_figures)):
            if value:
                print("soak_handles_threads_%s %d %d" % (name, value[0], value[1]), flush=True)
        print("soak_scrapes_good_bad %d %d" % (scraper.good, scraper.bad), flush=True)
        print("soak_device_checks %d" % listener.accepted, flush=True)
    finally:
        if scraper:
            scraper.stop()
        agent.stop()
        listener.close()
    return 0


def scale(watch_exe, agent_exe, library, listen, password, work, addresses):
    """len(ADDRESSES) switches at Interval=15: once every switch has been
    scanned twice, the process's threads, handles and memory, and the scrape
    time of /metrics."""
    folder = prepare(work, "scale", agent_exe, library, watch_exe)
    write_config(folder, listen, 15, addresses, password)
    agent = WatchedAgent(folder, os.path.join(folder, os.path.basename(watch_exe)), 5)
    try:
        pid = wait_for_pid(agent)
        seen = {}
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            text = fetch(listen)
            for name, (stamp, _) in durations(text or "").items():
                seen.setdefault(name, set()).add(stamp)
            if len(seen) == len(addresses) and all(len(v) >= 2 for v in seen.values()):
                break
            time.sleep(2)
        scanned = sum(len(v) >= 2 for v in seen.values())
        time.sleep(6)  # a fresh line from the watch
        rss, anon, size, threads = memory_kb(pid)
        figures = agent.figures() or (0, 0)
        text = fetch(listen) or ""
        up = len(re.findall(r"^zentrova_switch_up\{[^}]*\} 1$", text, re.M))
        times = []
        for _ in range(20):
            body, seconds = scrape(listen)
            if body is None:
                fail("a scrape of %d switches failed" % len(addresses))
            times.append(seconds * 1000)
        kept, _ = kept_alive_times(listen, 20, None)  # whatever the switches answered
        print("scale_ports %d" % text.count("zentrova_port_link_up{"), flush=True)
        took = sorted(seconds for _, seconds in durations(text).values())
        if took:
            print("scale_scan_median_max_ms %.0f %.0f" % (statistics.median(took) * 1000, took[-1] * 1000), flush=True)
        print("scale_switches %d" % len(addresses), flush=True)
        print("scale_scanned_twice %d" % scanned, flush=True)
        print("scale_up %d" % up, flush=True)
        print("scale_linux_threads %d" % threads, flush=True)
        print("scale_handles %d" % figures[0], flush=True)
        print("scale_windows_threads %d" % figures[1], flush=True)
        print("scale_rss_kb %d" % rss, flush=True)
        print("scale_anon_kb %d" % anon, flush=True)
        print("scale_vmsize_kb %d" % size, flush=True)
        print("scale_metrics_bytes %d" % len(text.encode()), flush=True)
        print("scale_metrics_median_ms %.2f" % statistics.median(times), flush=True)
        print("scale_metrics_kept_median_ms %.2f" % statistics.median(kept), flush=True)
    finally:
        agent.stop()
    return 0


def main():
    if sys.argv[1:2] in (["--soak"], ["--scale"]):
        soaking = sys.argv[1] == "--soak"
        rest = sys.argv[3:] if soaking else sys.argv[2:]
        watch_exe, agent_exe, library, listen, password_file, work = rest[:6]
        with open(password_file, encoding="utf-8") as f:
            password = f.readline().rstrip("\n")
        if soaking:
            return soak(float(sys.argv[2]), watch_exe, agent_exe, library, listen, password, work, rest[6], rest[7:])
        return scale(watch_exe, agent_exe, library, listen, password, work, rest[6:])
    agent_exe, library, listen, password_file, work, cpu_seconds, memory_minutes = sys.argv[1:8]
    addresses = sys.argv[8:]
    if len(addresses) != 8:
        fail("eight switch addresses are needed")
    with open(password_file, encoding="utf-8") as f:
        password = f.readline().rstrip("\n")
    folder = os.path.join(work, "agent")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(agent_exe, folder)
    shutil.copy(library, folder)

    for count, name in ((1, "agent_scan1_median_ms"), (8, "agent_scan8_median_ms")):
        write_config(folder, listen, 1, addresses[:count], password)
        started = time.monotonic()
        agent = Agent(folder)
        try:
            # CPU time per second of all that a round of scans runs in: at
            # Interval=1 a second holds one scan of every switch.
            processes = []
            while count == 8 and not processes and time.monotonic() < started + 30:
                time.sleep(0.5)
                server, simulators = helper_pids(addresses)
                if agent.wine_pid() and server:
                    processes = [agent.wine_pid(), server] + simulators
            before, began = [cpu_ms(p) for p in processes], time.monotonic()
            print("%s %.1f" % (name, scan_median(listen, count, 120)), flush=True)
            if processes:
                used = [(cpu_ms(p) - b) / (time.monotonic() - began) for p, b in zip(processes, before)]
                print("agent_scan8_round_cpu_ms %.1f %.1f %.1f" % (used[0], used[1], sum(used[2:])), flush=True)
            if count == 8:
                times = []
                for _ in range(SCRAPES):
                    text, seconds = scrape(listen)
                    if text is None or text.count("zentrova_port_link_up{") != 8 * 24:
                        fail("a scrape without 8 x 24 ports")
                    times.append(seconds * 1000)
                print("agent_metrics_median_ms %.2f" % statistics.median(times), flush=True)
                print("agent_metrics_p99_ms %.2f" % sorted(times)[int(0.99 * (len(times) - 1))], flush=True)
                # The same with a 404 of a few bytes: curl and the connection alone.
                empty = [scrape(listen, "/none")[1] * 1000 for _ in range(SCRAPES)]
                print("agent_404_median_ms %.2f" % statistics.median(empty), flush=True)
                kept, closed = kept_alive_times(listen, SCRAPES)
                print("agent_metrics_kept_closed %d" % closed, flush=True)
                print("agent_metrics_kept_median_ms %.2f" % statistics.median(kept), flush=True)
                print("agent_metrics_kept_p99_ms %.2f" % sorted(kept)[int(0.99 * (len(kept) - 1))], flush=True)
        finally:
            agent.stop()

    # 8 switches at the configured default of 15 s: CPU, then memory.
    write_config(folder, listen, 15, addresses, password)
    agent = Agent(folder)
    try:
        deadline = time.monotonic() + 30
        pid = None
        while not pid and time.monotonic() < deadline:
            time.sleep(0.5)
            pid = agent.wine_pid()
        if not pid:
            fail("the agent's Wine process was not found")
        time.sleep(20)  # the first scans and the start-up are not counted
        server, simulators = helper_pids(addresses)
        others = ([server] if server else []) + simulators
        start, c0, w0 = time.monotonic(), cpu_ms(pid), switches_by_thread(pid)
        o0 = [cpu_ms(p) for p in others]
        time.sleep(float(cpu_seconds))
        c1, w1 = cpu_ms(pid), switches_by_thread(pid)
        o1 = [cpu_ms(p) for p in others]
        wall = time.monotonic() - start
        print("agent_cpu_ms %.0f" % (c1 - c0), flush=True)
        if server:
            print("agent_cpu_wineserver_ms %.0f" % (o1[0] - o0[0]), flush=True)
        print("agent_cpu_switches_ms %.0f (%d simulators)" % (sum(o1[bool(server):]) - sum(o0[bool(server):]),
                                                               len(simulators)), flush=True)
        print("agent_cpu_wall_ms %.0f" % (wall * 1000), flush=True)
        woke = sorted((w1[t] - w0.get(t, 0) for t in w1), reverse=True)
        print("agent_wakeups_per_s %.1f" % (sum(woke) / wall), flush=True)
        print("agent_wakeups_threads %s" % ",".join("%.1f" % (n / wall) for n in woke if n), flush=True)
        began = start - 20
        time.sleep(max(0, began + 60 - time.monotonic()))
        print("agent_rss_1min_kb %d" % rss_kb(pid), flush=True)
        time.sleep(max(0, began + 60 * float(memory_minutes) - time.monotonic()))
        print("agent_rss_end_kb %d" % rss_kb(pid), flush=True)
    finally:
        agent.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
