"""Hostile clients of the agent's metrics endpoint, shared by its test
(endpoint_guard_test.py) and its benchmark (bench/endpoint_bench.py). Each
load runs until `stop` is set and records what it saw; python3's standard
library only, loopback only.

  trickle  COUNT connections each sending one header line every 2 s (a
           closed one is replaced); records each one's lifetime
  endless  one client sending header lines as fast as the server takes
           them, again on a new connection after each answer
  idle     COUNT connections, each making one request and then kept open
"""
import select
import socket
import subprocess
import threading
import time


def connect(address, timeout=5):
    return socket.create_connection(address, timeout=timeout)


def read_response(s, head_only=False):
    """One response from s: (status, body), or (None, why) when it does not come."""
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = s.recv(65536)
            if not chunk:
                return None, "closed before an answer (%r)" % data[:80]
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        lines = head.split(b"\r\n")
        status = int(lines[0].split(b" ")[1])
        length = 0
        for line in lines[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip())
        while not head_only and len(body) < length:
            chunk = s.recv(65536)
            if not chunk:
                return None, "closed inside the body"
            body += chunk
        return status, body
    except (socket.timeout, ConnectionError) as e:
        return None, "no answer: %s (%r)" % (e, data[:80])


def scrape_with_curl(address, max_seconds=20):
    """(HTTP status, seconds) of one GET /metrics by curl on a new connection."""
    result = subprocess.run(["curl", "--silent", "--output", "/dev/null", "--max-time", str(max_seconds), "-w",
                             "%{http_code} %{time_total}", "http://%s:%d/metrics" % address],
                            capture_output=True, text=True)
    code, _, seconds = result.stdout.partition(" ")
    return int(code) if code.isdigit() else 0, float(seconds or 0)


def trickle(address, stop, lifetimes, count=100):
    """lifetimes: (seconds from connect to the server's close, True), and
    (seconds, False) for those still open at the end."""
    poller = select.poll()
    open_ = {}

    def start():
        try:
            s = connect(address)
        except OSError:
            return False
        s.setblocking(False)
        s.send(b"GET /metrics HTTP/1.1\r\nHost: trickle\r\n")
        open_[s.fileno()] = (s, time.monotonic())
        poller.register(s.fileno(), select.POLLIN)
        return True

    def closed(fd):
        s, started = open_.pop(fd)
        poller.unregister(fd)
        lifetimes.append((time.monotonic() - started, True))
        s.close()

    line = 0
    while not stop.is_set():
        while len(open_) < count and not stop.is_set() and start():
            pass
        line += 1
        for fd, (s, _) in list(open_.items()):
            try:
                s.send(b"X-Trickle-%d: a\r\n" % line)
            except BlockingIOError:
                pass
            except OSError:
                closed(fd)
        until = time.monotonic() + 2
        while not stop.is_set() and time.monotonic() < until:
            for fd, _ in poller.poll(100):
                s = open_[fd][0]
                try:
                    if s.recv(65536) == b"":  # an answer (408) is read on the way to the close
                        closed(fd)
                except BlockingIOError:
                    pass
                except OSError:
                    closed(fd)
    for s, started in open_.values():
        lifetimes.append((time.monotonic() - started, False))
        s.close()


def endless(address, stop, attempts):
    """attempts: (status or None, bytes sent, seconds, answered before the stop)
    per connection. What was sent counts the system's socket buffers too."""
    chunk = b"".join(b"X-Endless-%d: v\r\n" % i for i in range(100))
    while not stop.is_set():
        try:
            s = connect(address)
        except OSError:
            time.sleep(0.1)
            continue
        s.setblocking(False)
        started, sent, answer = time.monotonic(), 0, b""
        s.send(b"GET /metrics HTTP/1.1\r\nHost: endless\r\n")
        # poll, not select: beside 1,000 kept-alive connections the socket's
        # number is past select's limit of 1024.
        poller = select.poll()
        poller.register(s.fileno(), select.POLLIN | select.POLLOUT)
        while not stop.is_set():
            events = dict(poller.poll(200)).get(s.fileno(), 0)
            readable = events & (select.POLLIN | select.POLLHUP | select.POLLERR)
            writable = events & select.POLLOUT
            if readable:
                try:
                    data = s.recv(65536)
                except OSError:
                    data = b""
                answer += data
                if not data or b"\r\n" in answer:
                    break
            elif writable:
                try:
                    sent += s.send(chunk)
                except BlockingIOError:
                    pass
                except OSError:
                    break
        status = int(answer.split(b" ")[1]) if answer.startswith(b"HTTP/1.1 ") else None
        attempts.append((status, sent, time.monotonic() - started, not stop.is_set()))
        s.close()


def idle(address, stop, served, count=1000):
    """served: each connection's answer to its one request (None: none)."""
    held = []
    for _ in range(count):
        if stop.is_set():
            break
        s = None
        try:
            s = connect(address)
            s.sendall(b"GET /metrics HTTP/1.1\r\nHost: idle\r\n\r\n")
            status, _ = read_response(s)
        except OSError:
            status = None
        served.append(status)
        if s:
            held.append(s)
    stop.wait()
    for s in held:
        s.close()


class Loads:
    """Runs the chosen loads in threads: `with Loads(address, ["trickle"]) as l:`,
    then l.lifetimes, l.attempts, l.served."""

    def __init__(self, address, names):
        self.stop = threading.Event()
        self.lifetimes, self.attempts, self.served = [], [], []
        targets = {"trickle": (trickle, self.lifetimes), "endless": (endless, self.attempts),
                   "idle": (idle, self.served)}
        self.threads = [threading.Thread(target=targets[n][0], args=(address, self.stop, targets[n][1]))
                        for n in names]

    def __enter__(self):
        for t in self.threads:
            t.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        for t in self.threads:
            t.join()
        return False
