#!/usr/bin/env python3
"""End-to-end test of zentrova-agent.exe under Wine against switch simulators
(127.0.0.81-84 and .86, started by simulators.sh as a CTest fixture).

1. check: a bad configuration gives every problem with its line (exit 2),
   and run refuses to start with it; so does a file of mixed encodings.
2. run (DryRun=1): the metrics of the three switches pass promtool and equal
   each switch's own answer (curl), value by value (switch b's fixed
   counters of 20 and 21 digits whole, its 32- and 40-digit ones left out);
   other paths get 404; the
   watched device that never answers is "would restart" only: the switch
   sees no restart. A stopped switch shows zentrova_switch_up 0 within two
   intervals, while the others keep scanning on time.
3. run (DryRun=0): the same dead device gets exactly one restart (the
   cooldown holds the next), and zentrova_watchdog_restarts_total 1.
4. run: a device that hangs (switch d, port 5, 30 s after the simulators'
   start) is restarted exactly once and recovers; its neighbour on port 6 is
   left alone; the journal holds watch_failed, restart_requested,
   restart_done and recovered with their seconds.
5. run: a port that does not answer (switch e, port 3, slower than the
   library waits) is that port's trouble: every scan goes on past it with
   the login kept, the switch answers (zentrova_switch_up 1, the port's
   zentrova_port_scrape_ok 0) and is never said unreachable, and a dead
   device on another of its ports is restarted.
6. run: a switch that goes away between its scan and a restart: the one
   request fails (2 or 3) using nothing, the journal says the switch is
   unreachable, and the held checks say why nothing more is tried.
"""
import json
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from checks import check, failures, wait_for  # noqa: E402

WINE = [os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "wine-run")]
# The test's user is Japanese (LANG=ja_JP.UTF-8): the agent answers in
# Japanese, and redirected in the console's code page.
CODEPAGE = "cp932"
LISTEN = "127.0.0.89:9750"
INTERVAL = 2
SWITCHES = {"a": ("127.0.0.81", 24), "b": ("127.0.0.82", 8), "c": ("127.0.0.83", 24)}
LONGEST_VALUE = 31  # characters of a status value the device client keeps whole


def curl(url, password_file=None, timeout=5):
    command = ["curl", "--silent", "--show-error", "--max-time", str(timeout), "-w", "\n%{http_code}"]
    stdin = None
    if password_file:
        # The password reaches curl on its standard input, never on a command line.
        with open(password_file, encoding="utf-8") as f:
            stdin = 'user = "admin:%s"\n' % f.readline().rstrip("\n")
        command += ["--digest", "--config", "-"]
    result = subprocess.run(command + [url], input=stdin, capture_output=True, text=True)
    body, _, code = result.stdout.rpartition("\n")
    return (int(code) if code.isdigit() else 0), body


def scrape():
    return curl("http://%s/metrics" % LISTEN)


def parse(text):
    samples = {}
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        m = re.match(r'^([a-z_]+)(\{(.*)\})? (\S+)$', line)
        assert m, "bad line " + line
        labels = dict(re.findall(r'([a-z_]+)="((?:[^"\\]|\\.)*)"', m.group(3) or ""))
        samples.setdefault(m.group(1), []).append((labels, float(m.group(4))))
    return samples


def value(samples, family, **labels):
    for got, v in samples.get(family, []):
        if all(got.get(k) == str(want) for k, want in labels.items()):
            return v
    return None


def sample_text(text, family, **labels):
    """One sample's value as written: a float would round a 20-digit counter."""
    for line in text.splitlines():
        m = re.match(r'^([a-z_]+)\{(.*)\} (\S+)$', line)
        if not m or m.group(1) != family:
            continue
        got = dict(re.findall(r'([a-z_]+)="((?:[^"\\]|\\.)*)"', m.group(2)))
        if all(got.get(k) == str(want) for k, want in labels.items()):
            return m.group(3)
    return None


def tag(xml, name):
    m = re.search("<%s[^>]*>([^<]*)</%s>" % (name, name), xml)
    return m.group(1) if m else None


def write_config(folder, text):
    path = os.path.join(folder, "Zentrova.agent.ini")
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)
    return path


def switch_sections(password, watch):
    text = ""
    for name, (address, model) in SWITCHES.items():
        text += "[Switch %s]\nAddress=%s\nModel=%d\nLogin_Passwd=%s\n" % (name, address, model, password)
        if name == "a":
            text += "Port3.Name=cam \"three\"\n" + watch
    return text


def journal_events(folder, switch):
    """The journal's lines of one switch, parsed (each line must be JSON)."""
    path = os.path.join(folder, "Zentrova.journal.jsonl")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [e for e in (json.loads(line) for line in f) if e.get("switch") == switch]


def start_agent(folder):
    log = open(os.path.join(folder, "agent.log"), "w")
    agent = subprocess.Popen(WINE + [os.path.join(folder, "zentrova-agent.exe"), "run"], stdout=log,
                             stderr=subprocess.STDOUT, cwd=folder)
    return agent, log


def stop_agent(agent, log):
    agent.send_signal(signal.SIGKILL)
    agent.wait()
    log.close()


def all_up():
    code, text = scrape()
    if code != 200:
        return None
    samples = parse(text)
    if all(value(samples, "zentrova_switch_up", switch=n) == 1 for n in SWITCHES):
        return text
    return None


def compare(text, sims, password_file):
    samples = parse(text)
    long_counters = 0
    for name, (address, model) in SWITCHES.items():
        check(len([s for s in samples.get("zentrova_port_link_up", []) if s[0]["switch"] == name]) == model,
              "%s: %d ports in zentrova_port_link_up" % (name, model))
        for port in range(1, model + 1):
            code, xml = curl("http://%s:8000/ISAPI/Transfers/Switches/workState/portState/%d" % (address, port),
                             password_file)
            if not check(code == 200, "%s port %d: the switch's own answer (%d)" % (name, port, code)):
                continue
            where = "%s port %d" % (name, port)
            labels = dict(switch=name, port=port)
            link = tag(xml, "linkState")
            check(value(samples, "zentrova_port_link_up", **labels) == (1 if link == "up" else 0), where + " link")
            speed = tag(xml, "speed")
            got = value(samples, "zentrova_port_speed_bytes", **labels)
            if speed.endswith("M"):
                check(got == int(speed[:-1]) * 125000, "%s speed %s: %s" % (where, speed, got))
            else:
                check(got is None, "%s speed %s written as %s" % (where, speed, got))
            fault = tag(xml, "portFailure")
            check(value(samples, "zentrova_port_fault", **labels) == (0 if fault == "normal" else 1), where + " fault")
            power = float(tag(xml, "poePower"))
            got = value(samples, "zentrova_port_poe_power_watts", **labels)
            check(got is not None and (power == got == 0 or (got > 0 and 1 / 1.07 <= power / got <= 1.07)),
                  "%s PoE %s W, agent %s" % (where, power, got))
            # Counters grow with the rates (within 30 % of their mean): the
            # agent's value is from a scan at most one interval before.
            for element, rate_element, family in (("sendBytes", "sendBytesSpeed", "zentrova_port_transmit_bytes_total"),
                                                  ("recvBytes", "recvBytesSpeed", "zentrova_port_receive_bytes_total")):
                sent = tag(xml, element)
                written = sample_text(text, family, **labels)
                # The fixed counters of switch b (simulators.sh): past 2^53
                # written whole as sent, past the client's 31 characters
                # left out (the client cut them).
                if len(sent) > LONGEST_VALUE:
                    long_counters += 1
                    check(written is None, "%s %s of %d digits written as %s" % (where, element, len(sent), written))
                    continue
                if int(sent) > 2 ** 53:
                    long_counters += 1
                    check(written == sent, "%s %s: switch %s, agent %s" % (where, element, sent, written))
                    continue
                now = int(sent)
                rate = int(tag(xml, rate_element))
                got = value(samples, family, **labels)
                check(got is not None and now - rate * 1.5 * (INTERVAL + 3) <= got <= now,
                      "%s %s: switch %d, agent %s" % (where, element, now, got))
        check(value(samples, "zentrova_port_link_up", switch=name, port=model + 1) is None, name + ": no extra port")
    check(long_counters == 4, "switch b's four fixed counters compared: %d" % long_counters)
    check(value(samples, "zentrova_port_fault", switch="a", port=3) == 1, "a port 3 fault")
    check(any(l.get("name") == 'cam \\"three\\"' for l, _ in samples.get("zentrova_port_link_up", [])),
          "the port's name as an escaped label")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--agent", "--library", "--cases", "--password-file", "--promtool"):
        parser.add_argument(option)
    args = parser.parse_args()
    sims = os.environ.get("ZENTROVA_AGENT_SIMS")
    if not sims:
        print("ZENTROVA_AGENT_SIMS is not set: the simulators' fixture did not run")
        return 1
    with open(args.password_file, encoding="utf-8") as f:
        password = f.readline().rstrip("\n")

    folder = os.path.join(args.cases, "run")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(args.agent, folder)
    shutil.copy(args.library, folder)
    exe = os.path.join(folder, "zentrova-agent.exe")

    # 1. A bad configuration.
    # The same names in code page 932 as a whole are read as they are meant.
    with open(os.path.join(folder, "Zentrova.agent.ini"), "wb") as f:
        f.write("[Switch 入口]\r\nAddress=127.0.0.81\r\nLogin_Passwd=x\r\nPort5.Name=倉庫\r\n".encode("cp932"))
    result = subprocess.run(WINE + [exe, "check"], capture_output=True, encoding=CODEPAGE, errors="replace", cwd=folder)
    check(result.returncode == 0 and "[Switch 入口]" in result.stdout and '"倉庫"' in result.stdout,
          "check reads a code page 932 file: exit %d\n%s" % (result.returncode, result.stdout))
    write_config(folder, "[Agent]\nListen=%s\nInterval=2\nColour=red\n[Switch a]\nAddress=127.0.0.300\n"
                 "Model=8\nPort9.Name=x\n[Switch A]\nAddress=127.0.0.81\nLogin_Passwd=x\n" % LISTEN)
    result = subprocess.run(WINE + [exe, "check"], capture_output=True, encoding=CODEPAGE, cwd=folder)
    check(result.returncode == 2, "check of a bad configuration: exit %d" % result.returncode)
    for line in ("4: [Agent] の不明なキー: Colour", "5: [Switch a] に Login_Passwd がありません",
                 "6: アドレスが正しくありません", "8: 9 番ポートは [Switch a] の 8 ポートのモデルにありません",
                 "9: スイッチが重複しています: A"):
        check(line in result.stderr, "check says '%s':\n%s" % (line, result.stderr))
    # A file of mixed encodings (a UTF-8 name, then one in code page 932), and
    # one whose byte-order mark says UTF-8 before code page 932 text: each
    # line that is not UTF-8 is named.
    utf8_head = "[Switch 入口]\r\nAddress=127.0.0.81\r\nLogin_Passwd=x\r\n".encode("utf-8")
    for name, data, line in (("mixed", utf8_head + "Port5.Name=倉庫\r\n".encode("cp932"), 4),
                             ("mark", b"\xef\xbb\xbf" + "[Switch 倉庫]\r\n".encode("cp932"), 1)):
        with open(os.path.join(folder, "Zentrova.agent.ini"), "wb") as f:
            f.write(data)
        result = subprocess.run(WINE + [exe, "check"], capture_output=True, encoding=CODEPAGE, errors="replace",
                                cwd=folder)
        check(result.returncode == 2 and "%d: UTF-8 のテキストではないバイトがあります" % line in result.stderr
              and re.search(r"^0: .*全体", result.stderr, re.M),
              "check refuses the %s file, naming line %d: exit %d\n%s" % (name, line, result.returncode, result.stderr))
    write_config(folder, "[Agent]\nListen=%s\nInterval=2\nColour=red\n[Switch a]\nAddress=127.0.0.300\n"
                 "Model=8\nPort9.Name=x\n[Switch A]\nAddress=127.0.0.81\nLogin_Passwd=x\n" % LISTEN)
    result = subprocess.run(WINE + [exe, "run"], capture_output=True, encoding=CODEPAGE, cwd=folder, timeout=30)
    check(result.returncode == 2 and "設定に問題があるため開始しません" in result.stderr
          and "6: アドレスが正しくありません" in result.stderr,
          "run refuses a bad configuration: exit %d, %s" % (result.returncode, result.stderr))

    # 2. DryRun: metrics, a dead device, a stopped switch.
    watch = "Port5.Watch=tcp:127.0.0.85:554\nPort5.Every=1\nPort5.Fails=2\nPort7.Watch=icmp:127.0.0.85\n"
    write_config(folder, "[Agent]\nListen=%s\nInterval=%d\nDryRun=1\n" % (LISTEN, INTERVAL) +
                 switch_sections(password, watch))
    result = subprocess.run(WINE + [exe, "check"], capture_output=True, encoding=CODEPAGE, cwd=folder)
    check(result.returncode == 0 and "警告: パスワードが平文です" in result.stderr,
          "check of a good configuration with plain passwords: exit %d" % result.returncode)
    # What to run for each such switch, as a command line to copy.
    for name in SWITCHES:
        check(re.search(r"^\d+: 警告: .*: zentrova-agent set-password %s$" % name, result.stderr, re.M),
              "check names set-password for switch %s:\n%s" % (name, result.stderr))
    agent, log = start_agent(folder)
    try:
        text = wait_for(all_up, 30)
        if not check(text is not None, "all three switches up within 30 s"):
            return 1
        if args.promtool:
            result = subprocess.run([args.promtool, "check", "metrics"], input=text, capture_output=True, text=True)
            check(result.returncode == 0, "promtool check metrics: " + result.stdout + result.stderr)
        compare(text, sims, args.password_file)
        check(scrape()[0] == 200 and curl("http://%s/other" % LISTEN)[0] == 404, "only /metrics is served")

        time.sleep(5)  # the dead device fails its checks: would restart, sends nothing
        samples = parse(scrape()[1])
        check(value(samples, "zentrova_watchdog_target_up", switch="a", port=5) == 0, "dead device: target_up 0")
        check(value(samples, "zentrova_watchdog_restarts_total", switch="a", port=5) == 0, "dry run: no restart")
        icmp = value(samples, "zentrova_watchdog_target_up", switch="a", port=7)
        print("ICMP echo to 127.0.0.85 under Wine: target_up %s" % icmp, flush=True)
        with open(os.path.join(sims, "a.log")) as f:
            check("portControl" not in f.read(), "dry run: the switch saw no restart")
        kinds = [e["event"] for e in journal_events(folder, "a") if e.get("port") == 5]
        check("would_restart" in kinds and "restart_requested" not in kinds,
              "dry run: the journal holds would_restart and no restart_requested: %s" % kinds)

        # Stop switch c: up 0 within two intervals; a and b keep scanning.
        with open(os.path.join(sims, "pids")) as f:
            pid_c = int(f.read().split()[2])
        os.kill(pid_c, signal.SIGTERM)
        stopped = time.monotonic()
        def c_down():
            code, text = scrape()
            return code == 200 and value(parse(text), "zentrova_switch_up", switch="c") == 0
        check(wait_for(c_down, 2 * INTERVAL + 1), "switch c up 0 within two intervals")
        took = time.monotonic() - stopped
        print("switch c seen down after %.1f s" % took, flush=True)
        check(took <= 2 * INTERVAL, "switch c down after %.1f s (at most %d)" % (took, 2 * INTERVAL))
        first = parse(scrape()[1])
        time.sleep(2 * INTERVAL + 0.5)
        later = parse(scrape()[1])
        for name in ("a", "b"):
            t0 = value(first, "zentrova_switch_last_scan_timestamp_seconds", switch=name)
            t1 = value(later, "zentrova_switch_last_scan_timestamp_seconds", switch=name)
            check(t1 - t0 >= INTERVAL * 1.5 and value(later, "zentrova_switch_up", switch=name) == 1,
                  "%s keeps scanning while c is down (%.2f s between scans seen)" % (name, t1 - t0))
    finally:
        stop_agent(agent, log)

    # 3. Restarts for real: exactly one within the cooldown.
    write_config(folder, "[Agent]\nListen=%s\nInterval=%d\n" % (LISTEN, INTERVAL) +
                 switch_sections(password, "Port5.Watch=tcp:127.0.0.85:554\nPort5.Every=1\nPort5.Fails=2\n"))
    agent, log = start_agent(folder)
    try:
        def restarted():
            code, text = scrape()
            return code == 200 and value(parse(text), "zentrova_watchdog_restarts_total", switch="a", port=5) == 1
        check(wait_for(restarted, 20), "the dead device's port restarted once")
        time.sleep(6)  # the cooldown (600 s) holds the next restart
        with open(os.path.join(sims, "a.log")) as f:
            restarts = len(re.findall(r"PUT /ISAPI/Transfers/Switches/portCfg/portControl", f.read()))
        check(restarts == 1, "the switch saw %d restarts, expected 1" % restarts)
        samples = parse(scrape()[1])
        check(value(samples, "zentrova_watchdog_restarts_total", switch="a", port=5) == 1, "restarts_total stays 1")
    finally:
        stop_agent(agent, log)

    # 4. A device that hangs is restarted once and recovers.
    write_config(folder, "[Agent]\nListen=%s\nInterval=%d\n[Switch d]\nAddress=127.0.0.86\nModel=8\n"
                 "Login_Passwd=%s\nPort5.Watch=tcp:127.0.0.87:8554\nPort5.Every=1\nPort5.Fails=2\n"
                 "Port6.Watch=tcp:127.0.0.88:8554\nPort6.Every=1\nPort6.Fails=2\n" % (LISTEN, INTERVAL, password))
    agent, log = start_agent(folder)
    try:
        def recovered():
            return [e for e in journal_events(folder, "d") if e["event"] == "recovered" and e.get("port") == 5]
        check(wait_for(recovered, 75), "the hung device on d port 5 recovered within 75 s")
        time.sleep(3)  # nothing further may happen to either port
        with open(os.path.join(sims, "d.log")) as f:
            lines = f.read().splitlines()
        check(lines.count("restart port 5") == 1, "d port 5 restarted %d times, expected 1" % lines.count("restart port 5"))
        check(lines.count("restart port 6") == 0, "d port 6 was left alone")
        events = [e for e in journal_events(folder, "d") if e.get("port") == 5]
        kinds = [e["event"] for e in events]
        print("journal of d port 5: %s" % kinds, flush=True)
        order = ["watch_failed", "restart_requested", "restart_done", "recovered"]
        check(all(k in kinds for k in order) and [k for k in kinds if k in order[1:]] == order[1:],
              "journal order watch_failed, restart_requested, restart_done, recovered: %s" % kinds)
        for kind in ("restart_done", "recovered"):
            seconds = [e.get("seconds") for e in events if e["event"] == kind]
            check(seconds and isinstance(seconds[0], (int, float)) and 0 <= seconds[0] < 60,
                  "%s with its seconds: %s" % (kind, seconds))
        check(all(e.get("source") == "agent" and e.get("address") == "127.0.0.86" for e in events),
              "journal lines name the agent and the switch's address")
        # The foreground agent says the same on its console, a line each.
        with open(os.path.join(folder, "agent.log"), encoding=CODEPAGE, errors="replace") as f:
            console = f.read()
        for line in (r"d（127\.0\.0\.86）: 最初のスキャンで 8 ポート中 8 ポートが応答しました（\d+\.\d{3} 秒）",
                     r"\d\d:\d\d:\d\d d 5 番ポート watch_failed: .+ \(1 of 2\)",
                     r"\d\d:\d\d:\d\d d 5 番ポート restart_requested",
                     r"\d\d:\d\d:\d\d d 5 番ポート recovered: link up and the device answers, \d+\.\d 秒"):
            check(re.search(r"^zentrova-agent: " + line + "$", console, re.M),
                  "the console says %s:\n%s" % (line, console))
        samples = parse(scrape()[1])
        check(value(samples, "zentrova_watchdog_restarts_total", switch="d", port=5) == 1, "d port 5 restarts_total 1")
        check(value(samples, "zentrova_watchdog_target_up", switch="d", port=5) == 1, "d port 5 answers again")
        check(value(samples, "zentrova_watchdog_restarts_total", switch="d", port=6) == 0, "d port 6 restarts_total 0")
    finally:
        stop_agent(agent, log)

    # 5. One silent port: the scan goes on past it, the switch is not lost, and
    # a dead device on another port of it is restarted all the same.
    write_config(folder, "[Agent]\nListen=%s\nInterval=%d\n[Switch e]\nAddress=127.0.0.84\nModel=8\n"
                 "Login_Passwd=%s\nPort5.Watch=tcp:127.0.0.85:554\nPort5.Every=1\nPort5.Fails=2\n"
                 % (LISTEN, INTERVAL, password))
    agent, log = start_agent(folder)
    try:
        def scanned_past_port_3():
            code, text = scrape()
            samples = parse(text) if code == 200 else {}
            return samples if value(samples, "zentrova_port_link_up", switch="e", port=8) is not None else None
        samples = wait_for(scanned_past_port_3, 40)
        if check(samples is not None, "switch e: the ports after its silent port 3 scanned within 40 s"):
            check(value(samples, "zentrova_switch_up", switch="e") == 1, "switch e up 1: it answered the scan")
            check(value(samples, "zentrova_port_scrape_ok", switch="e", port=3) == 0, "port 3 scrape_ok 0")
            check(value(samples, "zentrova_port_scrape_ok", switch="e", port=4) == 1, "port 4 scrape_ok 1")
            check(value(samples, "zentrova_port_link_up", switch="e", port=3) is None, "no figures for port 3")
            check(value(samples, "zentrova_port_link_up", switch="e", port=4) is not None, "port 4 scanned")
            print("switch e's scan with one silent port: %.1f s"
                  % value(samples, "zentrova_switch_scan_duration_seconds", switch="e"), flush=True)
        def restart_sent():
            with open(os.path.join(sims, "e.log")) as f:
                return re.search(r"PUT /ISAPI/Transfers/Switches/portCfg/portControl", f.read())
        check(wait_for(restart_sent, 30), "the dead device on e port 5 restarted although port 3 is silent")
        kinds = [e["event"] for e in journal_events(folder, "e")]
        check("switch_unreachable" not in kinds and "scan_failed" not in kinds,
              "one silent port does not make switch e unreachable: %s" % kinds)
        check("restart_requested" in kinds, "e port 5's restart is in the journal: %s" % kinds)
        with open(os.path.join(sims, "e.log")) as f:
            logins = len(re.findall(r"GET /ISAPI/Security/userCheck 200", f.read()))
        check(logins == 1, "switch e's login kept: %d logins" % logins)
    finally:
        stop_agent(agent, log)

    # 6. The switch goes away between its scan and the restart: the request
    # does not reach it, so it is the switch that is unreachable, and neither
    # a cooldown nor a restart of the day is used.
    write_config(folder, "[Agent]\nListen=%s\nInterval=60\n[Switch b]\nAddress=127.0.0.82\nModel=8\n"
                 "Login_Passwd=%s\nPort5.Watch=tcp:127.0.0.85:554\nPort5.Every=1\nPort5.Fails=3\n"
                 "Port5.MaxPerDay=1\n" % (LISTEN, password))
    agent, log = start_agent(folder)
    try:
        def b_scanned():
            code, text = scrape()
            return code == 200 and value(parse(text), "zentrova_switch_up", switch="b") == 1
        if check(wait_for(b_scanned, 20), "switch b scanned"):
            with open(os.path.join(sims, "pids")) as f:
                os.kill(int(f.read().split()[1]), signal.SIGTERM)
            def b_lost():
                return [e for e in journal_events(folder, "b") if e["event"] == "switch_unreachable"]
            check(wait_for(b_lost, 20), "switch b unreachable in the journal after its restart request")
            time.sleep(4)  # the checks go on failing: nothing more is tried while b does not answer
            events = [e for e in journal_events(folder, "b") if e["event"] != "agent_started"]
            kinds = [e["event"] for e in events]
            print("journal of b: %s" % kinds, flush=True)
            failed = [e for e in events if e["event"] == "restart_failed"]
            check(kinds.count("restart_requested") == 1 and len(failed) == 1 and failed[0].get("code") in (2, 3)
                  and "no cooldown" in failed[0].get("message", ""),
                  "one request, failed with 2 or 3 and said to use nothing: %s" % events)
            check(kinds.index("switch_unreachable") > kinds.index("restart_failed"),
                  "switch_unreachable follows the failed request: %s" % kinds)
            check(any(e["event"] == "watch_failed" and "the switch does not answer" in e.get("message", "")
                      for e in events), "the held restart is said in the journal: %s" % kinds)
    finally:
        stop_agent(agent, log)
    with open(os.path.join(folder, "agent.log"), encoding=CODEPAGE, errors="replace") as f:
        print("agent's output:\n" + f.read())
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
