#!/usr/bin/env python3
"""Drives zentrova-switch-sim's powered devices: listeners that accept while
their port is up, a hang that makes connects fail, restarts that close them
until the port and the device are back, and the log lines of each change.

Usage: devices-test.py PATH/TO/zentrova-switch-sim
Uses 127.0.0.26:8000 (the switch), 127.0.0.27:8000 (a second switch that
must refuse to start), 127.0.0.28:8554 and 127.0.0.29:8554-8555 (devices),
loopback only. Every wait is bounded by a deadline.
"""
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

SIM = sys.argv[1]
ADDR, PORT = "127.0.0.26", 8000
PASSWORD = "Dev1ces-sim"
STATE = "/ISAPI/Transfers/Switches/workState/portState/"
CONTROL = "/ISAPI/Transfers/Switches/portCfg/portControl?format=json"
RESTART_SECONDS, BOOT_SECONDS, HANG_SECONDS = 1, 1, 2
DOWN_SECONDS = RESTART_SECONDS + BOOT_SECONDS
HUNG = ("127.0.0.28", 8554)      # port 5, hangs
STEADY = ("127.0.0.29", 8554)    # port 2, never touched
RESTARTED = ("127.0.0.29", 8555)  # port 7, restarted while up
STEP = 0.05  # seconds between connects while polling
SLACK = 0.01  # the simulator's clock counts whole milliseconds

failures = 0
steady_failures = 0


def check(description, ok, detail=""):
    global failures
    print(("ok:   " if ok else "FAIL: ") + description +
          (f" ({detail})" if detail else ""))
    if not ok:
        failures += 1


def accepts(device):
    """Whether a TCP connect to the device succeeds (within 1 s)."""
    try:
        socket.create_connection(device, timeout=1).close()
        return True
    except OSError:
        return False


def steady_accepts():
    global steady_failures
    if not accepts(STEADY):
        steady_failures += 1


def poll_until(devices, want, deadline):
    """Connects to each device every STEP until accepts(device) == want or
    the deadline; for each, the time it first did, or None. Checks the
    steady device on each round."""
    times = {device: None for device in devices}
    while time.monotonic() < deadline and None in times.values():
        steady_accepts()
        for device in devices:
            now = time.monotonic()
            if times[device] is None and accepts(device) == want:
                times[device] = now
        time.sleep(STEP)
    return [times[device] for device in devices]


def samples(device, count):
    """accepts(device) count times, 0.1 s apart."""
    result = []
    for _ in range(count):
        time.sleep(0.1)
        result.append(accepts(device))
    return result


def curl(*args):
    out = subprocess.run(
        ["curl", "-sS", "--max-time", "10", "--digest", "-u",
         "admin:" + PASSWORD, "-o", "-", "-w", "\n%{http_code}", *args],
        capture_output=True, text=True)
    body, _, code = out.stdout.rpartition("\n")
    return code, body


def restart(*ports):
    body = '{"SwitchPortControlList":[%s]}' % ",".join(
        '{"SwitchPortControl":{"id":%d,"portRestartEnabled":true,'
        '"cancelAlarm":true}}' % port for port in ports)
    code, _ = curl("-X", "PUT", "-H", "Content-Type: application/json",
                   "--data-binary", body, f"http://{ADDR}:{PORT}{CONTROL}")
    return code


def element(xml, name):
    m = re.search(f"<{name}>([^<]*)</{name}>", xml)
    return m.group(1) if m else None


with tempfile.TemporaryDirectory() as work:
    log_path = os.path.join(work, "sim.log")
    log = open(log_path, "w")
    start = time.monotonic()  # the simulator's clock starts after this
    sim = subprocess.Popen(
        [SIM, "--listen", f"{ADDR}:{PORT}", "--password", PASSWORD,
         "--restart-seconds", str(RESTART_SECONDS),
         "--device-boot-seconds", str(BOOT_SECONDS),
         "--device", "5=%s:%d" % HUNG, "--device", "2=%s:%d" % STEADY,
         "--device", "7=%s:%d" % RESTARTED,
         "--fault", f"hang=5@{HANG_SECONDS}",
         "--fault", f"hang=5@{HANG_SECONDS + 0.5}"],
        stdout=log, stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            with open(log_path) as f:
                if f"listening on {ADDR}:{PORT}\n" in f.read():
                    break
            if sim.poll() is not None:
                break
            time.sleep(0.05)
        else:
            sys.exit("simulator did not start")

        # --- up from the start ----------------------------------------------
        check("when ready, all three devices accept",
              accepts(HUNG) and accepts(STEADY) and accepts(RESTARTED))
        code, xml = curl(f"http://{ADDR}:{PORT}{STATE}5")
        check("port 5 (no cable without a device) reports link up, powered",
              code == "200" and element(xml, "linkState") == "up"
              and float(element(xml, "poePower") or 0) > 0,
              f"{code} {element(xml, 'linkState')} {element(xml, 'poePower')}")

        # --- the hang ---------------------------------------------------------
        [hung] = poll_until([HUNG], False, start + HANG_SECONDS + 3)
        after = None if hung is None else hung - start
        check(f"device 5 refuses connects from {HANG_SECONDS} s on",
              after is not None and HANG_SECONDS <= after
              <= HANG_SECONDS + 1, f"after {after} s")
        still = samples(HUNG, 10)
        check("it stays refusing without a restart (1 s)", not any(still),
              f"{still.count(True)} of 10 accepted")
        check("device 7 still accepts", accepts(RESTARTED))

        # --- restarts ---------------------------------------------------------
        put7 = time.monotonic()
        code7 = restart(7, 7)  # named twice, restarted once
        refused7 = not accepts(RESTARTED)
        put5 = time.monotonic()
        code5 = restart(5)
        check("restarts of ports 7 and 5 answered 200", code7 == code5 == "200",
              f"{code7}, {code5}")
        check("device 7 (up until then) refuses right after its restart",
              refused7)
        back7, back5 = poll_until([RESTARTED, HUNG], True,
                                  put5 + DOWN_SECONDS + 2)
        for port, put, back in ((7, put7, back7), (5, put5, back5)):
            took = None if back is None else back - put
            check(f"device {port} accepts again after restart and boot "
                  f"({DOWN_SECONDS} s)",
                  took is not None and DOWN_SECONDS - SLACK <= took
                  <= DOWN_SECONDS + 1, f"after {took} s")
        check("device 5 stays up once back (0.5 s)", all(samples(HUNG, 5)))
        steady_accepts()
        check("device 2 accepted at every check throughout",
              steady_failures == 0, f"{steady_failures} refused")
    finally:
        sim.terminate()
        try:
            sim.wait(timeout=10)
        except subprocess.TimeoutExpired:
            sim.kill()
            sim.wait()
        log.close()

    with open(log_path) as f:
        lines = f.read().splitlines()

    def device_lines(port):
        return [l for l in lines if l.startswith(f"device {port} ")]

    up5, up7 = "device 5 up %s:%d" % HUNG, "device 7 up %s:%d" % RESTARTED
    check("log: device 5 up, hung, down (restart), up",
          device_lines(5) == [up5, "device 5 hung", "device 5 down (restart)",
                              up5], f"{device_lines(5)}")
    check("log: device 7 up, down (restart), up",
          device_lines(7) == [up7, "device 7 down (restart)", up7],
          f"{device_lines(7)}")
    check("log: device 2 up once, nothing else",
          device_lines(2) == ["device 2 up %s:%d" % STEADY],
          f"{device_lines(2)}")
    restarts = [l for l in lines if l.startswith("restart port ")]
    check("log: one restart for port 5, one for port 7",
          restarts.count("restart port 5") == 1
          and restarts.count("restart port 7") == 1 and len(restarts) == 2,
          f"{restarts}")
    check("log: the devices were up before the ready line",
          lines.index(up5) < lines.index(f"listening on {ADDR}:{PORT}"))

    # --- a device address already taken ----------------------------------------
    with socket.create_server(HUNG) as taken:
        out = subprocess.run(
            [SIM, "--listen", "127.0.0.27:8000", "--password", PASSWORD,
             "--device", "5=%s:%d" % HUNG],
            capture_output=True, text=True, timeout=10)
    check("a device address in use: exits 1 naming device and address",
          out.returncode == 1 and "device 5 cannot listen on "
          "127.0.0.28:8554: the address and port are already in use"
          in out.stderr, f"{out.returncode} {out.stderr.strip()}")

    if failures:
        print("simulator log:")
        print("\n".join(lines[-60:]))

print(f"{failures} check(s) failed" if failures else "all checks passed")
sys.exit(1 if failures else 0)
