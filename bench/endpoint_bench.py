#!/usr/bin/env python3
"""The metrics endpoint under hostile clients (bench/run-bench.sh --agent):
zentrova-agent.exe under Wine with the switch simulators already listening on
ADDRESSES (8 x 24 ports, Interval=15), scraped with curl on LISTEN while the
loads of tests/agent/endpoint_loads.py run, each for LOAD_SECONDS, then all
three together:

  trickle   100 connections sending one header line every 2 s
  idle      1,000 connections kept alive after one request each
  endless   one client sending headers without end

For each: curl's time_total of a scrape every 0.5 s (median and slowest),
the agent's VmRSS (/proc of its Wine process, sampled every 0.5 s) at its
highest, and again SETTLE_SECONDS after the load; before the loads, the
VmRSS of the idle agent. Prints its section of the report on standard
output. Figures, not a test: it fails only when it cannot measure.

  endpoint_bench.py AGENT_EXE LIBRARY LISTEN PASSWORD_FILE WORK ADDRESS...
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "agent"))
from agent_bench import WINE, fail, fetch, rss_kb, write_config  # noqa: E402
from endpoint_loads import Loads, scrape_with_curl  # noqa: E402

LOAD_SECONDS = 20
SETTLE_SECONDS = 10
LOADS = [("trickle",), ("idle",), ("endless",), ("trickle", "idle", "endless")]


class OwnAgent:
    """The agent started from FOLDER, and its Wine process found by that exact
    executable: other agents may run on the same machine in other folders
    and prefixes, and are neither measured nor stopped."""

    def __init__(self, folder):
        self.exe = os.path.join(folder, "zentrova-agent.exe")
        self.log = open(os.path.join(folder, "agent.log"), "w")
        self.process = subprocess.Popen(WINE + [self.exe, "run"], stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=folder)

    def wine_pid(self):
        names = {self.exe.encode(), ("Z:" + self.exe.replace("/", "\\")).encode()}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/cmdline" % entry, "rb") as f:
                        if f.read().split(b"\0")[0] in names:
                            return int(entry)
                except OSError:
                    continue
        return None

    def stop(self):
        pid = self.wine_pid()
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        if pid and pid != self.process.pid:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.log.close()


def run_load(agent_pid, address, names):
    scrapes, rss = [], [rss_kb(agent_pid)]
    with Loads(address, list(names)) as loads:
        ends = time.monotonic() + LOAD_SECONDS
        while time.monotonic() < ends:
            scrapes.append(scrape_with_curl(address))
            rss.append(rss_kb(agent_pid))
            time.sleep(0.5)
    time.sleep(SETTLE_SECONDS)
    answered = [seconds * 1000 for code, seconds in scrapes if code == 200]
    return {
        "scrapes": len(scrapes),
        "answered": len(answered),
        "median_ms": statistics.median(answered) if answered else float("nan"),
        "max_ms": max(seconds * 1000 for _, seconds in scrapes),
        "rss_peak_kb": max(rss),
        "rss_after_kb": rss_kb(agent_pid),
        "detail": "%d trickling connections closed, %d endless heads answered (%s), %d of %d kept-alive served"
        % (len([1 for _, closed in loads.lifetimes if closed]), len([a for a in loads.attempts if a[3]]),
           ",".join(sorted({str(a[0]) for a in loads.attempts if a[3]})) or "-", loads.served.count(200),
           len(loads.served)),
    }


def main():
    if len(sys.argv) < 7:
        fail("usage: endpoint_bench.py AGENT_EXE LIBRARY LISTEN PASSWORD_FILE WORK ADDRESS...")
    exe, library, listen, password_file, work = sys.argv[1:6]
    addresses = sys.argv[6:]
    host, port = listen.rsplit(":", 1)
    address = (host, int(port))
    with open(password_file, encoding="utf-8") as f:
        password = f.readline().rstrip("\n")
    folder = os.path.join(work, "endpoint")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(exe, os.path.join(folder, "zentrova-agent.exe"))  # whatever the build's file is called
    shutil.copy(library, folder)
    write_config(folder, listen, 15, addresses, password)
    agent = OwnAgent(folder)
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            text = fetch(listen) or ""
            if len(re.findall(r"^zentrova_switch_up\{.*\} 1$", text, re.M)) == len(addresses):
                break
            time.sleep(0.5)
        else:
            fail("the agent's switches were not scanned within 60 s")
        pid = agent.wine_pid()
        if not pid:
            fail("no Wine process of the agent")
        time.sleep(SETTLE_SECONDS)
        idle_kb = rss_kb(pid)
        idle_scrapes = [scrape_with_curl(address)[1] * 1000 for _ in range(20)]
        results = [(names, run_load(pid, address, names)) for names in LOADS]
    finally:
        agent.stop()

    mib = lambda kb: "%.1f MiB" % (kb / 1024)  # noqa: E731
    print("Metrics endpoint under hostile clients (8 x 24 ports, %d s per load, curl scraping every 0.5 s; "
          "VmRSS of the agent's Wine process)" % LOAD_SECONDS)
    print("  idle agent              VmRSS %s; a scrape %.1f ms (median of 20)"
          % (mib(idle_kb), statistics.median(idle_scrapes)))
    for names, r in results:
        print("  %-22s  scrape median %7.1f ms, slowest %7.1f ms (%d of %d answered)"
              % (" + ".join(names), r["median_ms"], r["max_ms"], r["answered"], r["scrapes"]))
        print("  %-22s  VmRSS at most %s (%+.1f MiB), %d s after %s (%+.1f MiB)"
              % ("", mib(r["rss_peak_kb"]), (r["rss_peak_kb"] - idle_kb) / 1024, SETTLE_SECONDS,
                 mib(r["rss_after_kb"]), (r["rss_after_kb"] - idle_kb) / 1024))
        print("  %-22s  %s" % ("", r["detail"]))


if __name__ == "__main__":
    main()
