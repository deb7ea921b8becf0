#!/usr/bin/env python3
"""Drives zentrova-switch-sim past its connection, header and body limits.

Usage: limits-test.py PATH/TO/zentrova-switch-sim
Uses the address 127.0.0.25, port 8000, loopback only. Every loop is bounded
in count and time.
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

SIM = sys.argv[1]
ADDR, PORT = "127.0.0.25", 8000
PASSWORD = "Lim1ts-sim"
USERCHECK = "/ISAPI/Security/userCheck"
CONTROL = "/ISAPI/Transfers/Switches/portCfg/portControl?format=json"
IDLE_CONNECTIONS = 300
PER_CLIENT = 16  # the simulator's bound on one client address's connections
IDLE_SECONDS = 5  # its wait for a request, and for a request's headers
MB = 1024 * 1024

failures = 0


def check(description, ok, detail=""):
    global failures
    print(("ok:   " if ok else "FAIL: ") + description +
          (f" ({detail})" if detail else ""))
    if not ok:
        failures += 1


def connect(timeout=10):
    sock = socket.create_connection((ADDR, PORT), timeout=timeout)
    sock.settimeout(timeout)
    return sock


def status_of(sock):
    """The status code of the answer on sock, or None."""
    data = b""
    try:
        while b"\r\n" not in data and len(data) < 4096:
            chunk = sock.recv(4096)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    parts = data.split(b" ", 2)
    return int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else None


def closed_by_server(sock, timeout):
    """Seconds until the server closes sock (reading and dropping what it
    sends), or None if it is still open after timeout."""
    start = time.monotonic()
    sock.settimeout(timeout)
    try:
        while sock.recv(4096):
            pass
    except socket.timeout:
        return None
    except OSError:
        pass
    return time.monotonic() - start


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def authenticated_get(path):
    """(status, seconds) of a Digest-authenticated GET with curl."""
    start = time.monotonic()
    out = subprocess.run(
        ["curl", "-sS", "--max-time", "10", "--digest", "-u",
         "admin:" + PASSWORD, "-o", "/dev/null", "-w", "%{http_code}",
         f"http://{ADDR}:{PORT}{path}"],
        capture_output=True, text=True)
    return out.stdout.strip(), time.monotonic() - start


with tempfile.TemporaryDirectory() as work:
    log_path = os.path.join(work, "sim.log")
    log = open(log_path, "w")
    sim = subprocess.Popen([SIM, "--listen", f"{ADDR}:{PORT}",
                            "--password", PASSWORD],
                           stdout=log, stderr=subprocess.STDOUT)
    try:
        for _ in range(100):
            with open(log_path) as f:
                if f"listening on {ADDR}:{PORT}\n" in f.read():
                    break
            if sim.poll() is not None:
                break
            time.sleep(0.1)
        else:
            sys.exit("simulator did not start")

        # --- many idle connections from one address ------------------------
        idle = []
        for _ in range(IDLE_CONNECTIONS):
            idle.append(connect())
        time.sleep(0.5)
        code, seconds = authenticated_get(USERCHECK)
        check(f"with {IDLE_CONNECTIONS} idle connections open, an "
              "authenticated request is answered 200 within 1 s",
              code == "200" and seconds < 1.0, f"{code} in {seconds:.2f} s")
        time.sleep(0.5)
        still_open = 0
        for sock in idle:
            sock.setblocking(False)
            try:
                if sock.recv(1, socket.MSG_PEEK) == b"":
                    continue  # closed by the server
            except BlockingIOError:
                still_open += 1
            except OSError:
                pass
        check(f"at most {PER_CLIENT} of them are kept open",
              still_open <= PER_CLIENT, f"{still_open} open")
        for sock in idle:
            sock.close()

        # --- idle and slow connections are closed --------------------------
        silent = connect()
        seconds = closed_by_server(silent, 3 * IDLE_SECONDS)
        check(f"a connection that sends nothing is closed after about "
              f"{IDLE_SECONDS} s",
              seconds is not None and IDLE_SECONDS - 1 <= seconds
              <= IDLE_SECONDS + 2.5, f"{seconds}")
        silent.close()

        slow = connect()
        slow.sendall(f"GET {USERCHECK} HTTP/1.1\r\n".encode())
        start = time.monotonic()
        closed = False
        while time.monotonic() - start < 3 * IDLE_SECONDS:
            try:
                slow.sendall(b"X")  # one header byte every 0.5 s
            except OSError:
                closed = True
                break
            if closed_by_server(slow, 0.5) is not None:
                closed = True
                break
        seconds = time.monotonic() - start
        check(f"headers sent a byte every 0.5 s: the connection is closed "
              f"after about {IDLE_SECONDS} s",
              closed and seconds <= IDLE_SECONDS + 2.5, f"{seconds:.1f} s")
        slow.close()

        # --- the request line and headers: 64 KB ----------------------------
        def request(line, headers):
            return line + b"Host: sim\r\n" + headers + b"\r\n"

        get = f"GET {USERCHECK} HTTP/1.1\r\n".encode()
        def pad(kb):
            return b"".join(b"X-Pad-%02d: %s\r\n" % (i, b"a" * 1010)
                            for i in range(kb))

        cases = [
            # name, request, expected status
            ("80 KB of 1 KB header lines", request(get, pad(80)), 431),
            ("one header line of 100 KB",
             request(get, b"X-Long: " + b"a" * 100 * 1024 + b"\r\n"), 431),
            ("a request line of 70 KB",
             request(b"GET /ISAPI/" + b"a" * 70 * 1024 + b" HTTP/1.1\r\n",
                     b""), 431),
            ("60 KB of 1 KB header lines (under the bound)",
             request(get, pad(60)), 401),
        ]
        for name, data, expected in cases:
            sock = connect()
            try:
                sock.sendall(data)
            except OSError:
                pass
            code = status_of(sock)
            closes = expected != 431 or closed_by_server(sock, 3) is not None
            check(f"{name}: answered {expected}"
                  + (" and closed" if expected == 431 else ""),
                  code == expected and closes, f"{code}")
            sock.close()

        # --- bodies before authentication -----------------------------------
        put = f"PUT {CONTROL} HTTP/1.1\r\nHost: sim\r\n".encode()
        chunk = b"%x\r\n%s\r\n" % (MB, b"a" * MB)
        cases = [
            # name, headers, one piece of body, pieces, expected status
            ("a body announced as 100 MB", b"Content-Length: %d\r\n" % (100 * MB),
             b"a" * MB, 100, 413),
            ("a chunked body of 100 MB", b"Transfer-Encoding: chunked\r\n",
             chunk, 100, 413),
            ("a body of 100 bytes (under the bound)",
             b"Content-Length: 100\r\n", b"a" * 100, 1, 401),
        ]
        for name, headers, piece, pieces, expected in cases:
            before = rss_kb(sim.pid)
            sock = connect(timeout=5)
            sock.sendall(put + headers + b"\r\n")
            sent = 0
            deadline = time.monotonic() + 10
            try:
                if expected == 413:
                    code = status_of(sock)  # answered before the body
                while sent < pieces and time.monotonic() < deadline:
                    sock.sendall(piece)
                    sent += 1
            except OSError:
                pass
            if expected != 413:
                code = status_of(sock)
            grown = rss_kb(sim.pid) - before
            if expected == 413:
                check(f"unauthenticated, {name}: 413 before the body is read",
                      code == 413 and sent < pieces,
                      f"{code}, {sent} of {pieces} MB taken")
                check(f"unauthenticated, {name}: memory grows by under 4 MB",
                      grown < 4 * 1024, f"{grown} kB")
            else:
                check(f"unauthenticated, {name}: answered {expected}",
                      code == expected, f"{code}")
            sock.close()

        code, _ = authenticated_get(USERCHECK)
        check("the simulator still answers afterwards", code == "200", code)
    finally:
        sim.terminate()
        try:
            sim.wait(timeout=10)
        except subprocess.TimeoutExpired:
            sim.kill()
            sim.wait()
        log.close()
        if failures:
            print("simulator log:")
            with open(log_path) as f:
                sys.stdout.write(f.read()[-4000:])

print(f"{failures} check(s) failed" if failures else "all checks passed")
sys.exit(1 if failures else 0)
