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

Loopback only; every wait is bounded.
"""
import http.client
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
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


def kept_alive_times(listen, count):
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
            if response.status != 200 or body.count("zentrova_port_link_up{") != 8 * 24:
                fail("a kept-alive scrape without 8 x 24 ports")
            closed += response.will_close
    finally:
        connection.close()
    return times, closed


def durations(text):
    """Each switch's latest scan: {switch: (last scan time, duration)}."""
    last = dict(re.findall(r'^zentrova_switch_last_scan_timestamp_seconds\{switch="([^"]*)"\} (\S+)$', text, re.M))
    took = dict(re.findall(r'^zentrova_switch_scan_duration_seconds\{switch="([^"]*)"\} (\S+)$', text, re.M))
    return {name: (float(last[name]), float(took[name])) for name in took if name in last}


def write_config(folder, listen, interval, addresses, password):
    path = os.path.join(folder, "Zentrova.agent.ini")
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("[Agent]\nListen=%s\nInterval=%d\n" % (listen, interval))
        for i, address in enumerate(addresses):
            f.write("[Switch s%d]\nAddress=%s\nModel=24\nLogin_ID=admin\nLogin_Passwd=%s\n" % (i + 1, address, password))
    os.chmod(path, 0o600)


class Agent:
    def __init__(self, folder):
        self.log = open(os.path.join(folder, "agent.log"), "w")
        self.exe = os.path.join(folder, "zentrova-agent.exe")
        self.process = subprocess.Popen(WINE + [self.exe, "run"], stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=folder)

    def wine_pid(self):
        """The Wine process that runs the agent: its first argument names the exe
        (as a Windows or a Linux path); the launcher's first argument is wine."""
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/cmdline" % entry, "rb") as f:
                        first = f.read().split(b"\0")[0].decode(errors="replace")
                except OSError:
                    continue
                if re.split(r"[\\/]", first)[-1].lower() == "zentrova-agent.exe":
                    return int(entry)
        return None

    def stop(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        pid = self.wine_pid()
        if pid:
            os.kill(pid, signal.SIGKILL)
        self.log.close()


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


def main():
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
