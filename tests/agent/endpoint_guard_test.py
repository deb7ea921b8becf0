#!/usr/bin/env python3
"""The metrics endpoint's guard, end to end: the real zentrova-agent.exe under
Wine on 127.0.0.132:9750 (its switch on 127.0.0.131, where nothing listens:
its scans fail, the endpoint still serves), hostile clients, and curl scraping
meanwhile.

1. Under load (100 connections trickling a header line every 2 s, 1,000
   connections kept alive after one request, one client sending headers
   without end): every curl scrape is answered 200 within SCRAPE_BOUND
   seconds; every trickling connection is closed once the head deadline has
   passed; each endless head is answered 431 and closed; every kept-alive
   newcomer is served.
2. A table of single requests (bad framing among them): the status of each,
   and whether the connection is closed after it or still serves.
3. Over the connection cap: the oldest idle connection is closed, the
   newcomer served, the next oldest kept.
"""
import argparse
import os
import resource
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from checks import check, failures  # noqa: E402
from endpoint_loads import Loads, connect, read_response, scrape_with_curl  # noqa: E402

WINE = [os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "wine-run")]
AGENT = ("127.0.0.132", 9750)
NOWHERE = "127.0.0.131"  # the configured switch: nothing listens there

# The endpoint's promised limits (docs/agent.md, Metrics).
HEAD_DEADLINE = 3  # seconds for a whole request head
HEAD_BYTES = 8192
CONNECTION_CAP = 256
# Bounds generous enough for a loaded 2-core machine under Wine, and far
# below what the old server took (scrapes timed out; heads never ended).
SCRAPE_BOUND = 5
CLOSE_SLACK = 4
LOAD_SECONDS = 16


def is_closed(s, wait):
    """True when the peer closed s within `wait` seconds (an end of file or a reset)."""
    s.settimeout(wait)
    try:
        return s.recv(1) == b""
    except socket.timeout:
        return False
    except ConnectionError:
        return True


def under_load():
    scrapes = []
    with Loads(AGENT, ["trickle", "endless", "idle"]) as loads:
        ends = time.monotonic() + LOAD_SECONDS
        while time.monotonic() < ends:
            scrapes.append(scrape_with_curl(AGENT))
            time.sleep(0.5)
    lifetimes, attempts, served = loads.lifetimes, loads.attempts, loads.served

    print("under load: %d scrapes, slowest %.2f s; %d trickling connections closed, longest lived %.1f s; "
          "%d endless heads; %d of %d kept-alive newcomers served"
          % (len(scrapes), max(t for _, t in scrapes), len([1 for _, c in lifetimes if c]),
             max(t for t, c in lifetimes if c) if any(c for _, c in lifetimes) else 0,
             len(attempts), served.count(200), len(served)), flush=True)
    slow = [(i, code, round(seconds, 2)) for i, (code, seconds) in enumerate(scrapes)
            if code != 200 or seconds > SCRAPE_BOUND]
    check(not slow, "scrapes under load not answered 200 within %d s (scrape, answer, seconds): %s"
          % (SCRAPE_BOUND, slow[:5]))
    # Every trickling connection ends at the head deadline; one still open
    # at the end must be younger than that.
    too_long = [(round(t, 1), "closed" if c else "still open") for t, c in lifetimes if t > HEAD_DEADLINE + CLOSE_SLACK]
    check(lifetimes and not too_long, "trickling connections living past the head deadline (%d s): %d of %d, %s"
          % (HEAD_DEADLINE, len(too_long), len(lifetimes), too_long[:5]))
    # What was sent counts the system's socket buffers too, not what the
    # agent read: the agent's memory is the benchmark's figure.
    finished = [a for a in attempts if a[3]]
    wrong = [(status, sent, round(seconds, 1)) for status, sent, seconds, _ in finished
             if status != 431 or seconds > HEAD_DEADLINE + CLOSE_SLACK]
    check(finished and not wrong, "endless heads answered 431 in time: %d answered, wrong (answer, bytes sent, "
          "seconds): %s" % (len(finished), wrong[:5]))
    check(len(served) == 1000 and served.count(200) == len(served),
          "kept-alive newcomers served: %d of %d (answers %s)"
          % (served.count(200), len(served), sorted(set(map(str, served)))))


# --- The requests, one at a time -----------------------------------------

OK = b"GET /metrics HTTP/1.1\r\nHost: table\r\n\r\n"
FRAMING = [
    # name, the bytes sent, the status expected, closed after it
    ("GET kept alive", OK, 200, False),
    ("GET with a query", b"GET /metrics?x=1 HTTP/1.1\r\nHost: t\r\n\r\n", 200, False),
    ("HEAD", b"HEAD /metrics HTTP/1.1\r\nHost: t\r\n\r\n", 200, False),
    ("HTTP/1.0 closes", b"GET /metrics HTTP/1.0\r\n\r\n", 200, True),
    ("Connection: close", b"GET /metrics HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n", 200, True),
    ("another path", b"GET /other HTTP/1.1\r\nHost: t\r\n\r\n", 404, False),
    ("another method", b"POST /metrics HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n", 404, False),
    ("another method with a body", b"PUT /metrics HTTP/1.1\r\nHost: t\r\nContent-Length: 3\r\n\r\nabc", 404, True),
    ("two Content-Length", b"GET /metrics HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n",
     400, True),
    ("negative Content-Length", b"GET /metrics HTTP/1.1\r\nHost: t\r\nContent-Length: -1\r\n\r\n", 400, True),
    ("garbage Content-Length", b"GET /metrics HTTP/1.1\r\nHost: t\r\nContent-Length: 12ab\r\n\r\n", 400, True),
    ("a body on GET", b"GET /metrics HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\n\r\nhello", 400, True),
    ("Transfer-Encoding on GET", b"GET /metrics HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
     400, True),
    ("a folded header", b"GET /metrics HTTP/1.1\r\nHost: t\r\nX-A: 1\r\n  2\r\n\r\n", 400, True),
    ("no version", b"GET /metrics\r\nHost: t\r\n\r\n", 400, True),
    ("no Host in HTTP/1.1", b"GET /metrics HTTP/1.1\r\n\r\n", 400, True),
    ("a head over the size cap", b"GET /metrics HTTP/1.1\r\nHost: t\r\nX-Big: " + b"a" * HEAD_BYTES + b"\r\n\r\n",
     431, True),
    ("too many headers", b"GET /metrics HTTP/1.1\r\nHost: t\r\n" + b"".join(b"X-%d: v\r\n" % i for i in range(200))
     + b"\r\n", 431, True),
]


def single_requests():
    for name, request, status, closed in FRAMING:
        s = connect(AGENT)
        s.sendall(request)
        got, body = read_response(s, head_only=request.startswith(b"HEAD"))
        if not check(got == status, "%s: answer %s, expected %d" % (name, got if got else body, status)):
            s.close()
            continue
        if closed:
            check(is_closed(s, CLOSE_SLACK), "%s: the connection is closed after the answer" % name)
        else:
            s.settimeout(5)
            s.sendall(OK)
            again, _ = read_response(s)
            check(again == 200, "%s: the connection serves the next request (%s)" % (name, again))
        s.close()


def over_the_cap():
    held = []
    for i in range(CONNECTION_CAP):
        s = connect(AGENT)
        s.sendall(OK)
        status, why = read_response(s)
        if not check(status == 200, "connection %d of the cap: %s" % (i + 1, why if status is None else status)):
            break
        held.append(s)
    else:
        newcomer = connect(AGENT)
        newcomer.sendall(OK)
        check(read_response(newcomer)[0] == 200, "the newcomer over the cap is served")
        check(is_closed(held[0], CLOSE_SLACK), "the oldest idle connection is closed for the newcomer")
        held[1].settimeout(5)
        held[1].sendall(OK)
        check(read_response(held[1])[0] == 200, "the second oldest connection still serves")
        newcomer.close()
    for s in held:
        s.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--agent")
    parser.add_argument("--library")
    parser.add_argument("--cases")
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 4096)), hard))

    folder = os.path.join(args.cases, "endpoint")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(args.agent, folder)
    shutil.copy(args.library, folder)
    with open(os.path.join(folder, "Zentrova.agent.ini"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("[Agent]\nListen=%s:%d\nInterval=60\n[Switch s]\nAddress=%s\nModel=4\nLogin_Passwd=unused\n"
                % (AGENT[0], AGENT[1], NOWHERE))
    log = open(os.path.join(folder, "agent.log"), "w")
    agent = subprocess.Popen(WINE + [os.path.join(folder, "zentrova-agent.exe"), "run"], stdout=log,
                             stderr=subprocess.STDOUT, cwd=folder)
    try:
        deadline = time.monotonic() + 30
        while scrape_with_curl(AGENT)[0] != 200:
            if not check(time.monotonic() < deadline and agent.poll() is None, "the agent serves within 30 s"):
                return 1
            time.sleep(0.3)
        for part in (under_load, single_requests, over_the_cap):
            print("== " + part.__name__, flush=True)
            part()
            time.sleep(HEAD_DEADLINE)  # what the part left behind is closed
    finally:
        agent.send_signal(signal.SIGKILL)
        agent.wait()
        log.close()
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
