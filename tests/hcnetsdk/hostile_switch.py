#!/usr/bin/env python3
"""A hostile switch for the HCNetSDK.dll tests: answers the Digest login like a
switch (on BASEPORT it does not check the answer: those tests are about the
transport), then misbehaves as the request's path asks: GET /case/<name>.

  hostile_switch.py ADDRESS BASEPORT <PASSWORD_FILE

BASEPORT serves logins normally. BASEPORT+1 trickles the login's challenge one
byte a second; BASEPORT+2 sends endless header lines to the login;
BASEPORT+3 asks for Basic only; BASEPORT+4 for Digest with SHA-512-256 only;
BASEPORT+5 is a switch whose realm is UTF-8 and which checks every digest
answer (SHA-256 over the realm's bytes as sent and the password, the first
line of standard input), answering 401 to a wrong one; BASEPORT+6 sends the
login a usable challenge with an 8 MB body, BASEPORT+7 the same with the body
chunked (no length to stop at). Prints
"listening on ADDRESS:BASEPORT" when ready, then one line per request.
Loopback only.
"""
import hashlib
import ipaddress
import re
import socket
import sys
import threading
import time

NONCE = b'0123456789abcdef'
CHALLENGE = (b'HTTP/1.1 401 Unauthorized\r\n'
             b'WWW-Authenticate: Digest realm="PoE-HUB", qop="auth", algorithm=MD5, '
             b'nonce="' + NONCE + b'"\r\n'
             b'Content-Length: 0\r\n\r\n')
BASIC_ONLY = (b'HTTP/1.1 401 Unauthorized\r\n'
              b'WWW-Authenticate: Basic realm="PoE-HUB", charset="UTF-8"\r\n'
              b'Content-Length: 0\r\n\r\n')
SHA512_256_ONLY = (b'HTTP/1.1 401 Unauthorized\r\n'
                   b'WWW-Authenticate: Digest realm="PoE-HUB", qop="auth", algorithm=SHA-512-256, '
                   b'nonce="' + NONCE + b'"\r\n'
                   b'Content-Length: 0\r\n\r\n')
UTF8_REALM = 'PoE-HUB スイッチ'.encode('utf-8')
UTF8_CHALLENGE = (b'HTTP/1.1 401 Unauthorized\r\n'
                  b'WWW-Authenticate: Digest realm="' + UTF8_REALM + b'", qop="auth", algorithm=SHA-256, '
                  b'nonce="' + NONCE + b'"\r\n'
                  b'Content-Length: 0\r\n\r\n')
HUGE_CHALLENGE = CHALLENGE.replace(b'Content-Length: 0', b'Content-Length: %d' % (8 << 20))
HUGE_CHUNKED_CHALLENGE = CHALLENGE.replace(b'Content-Length: 0', b'Transfer-Encoding: chunked')
EIGHT_MB_OF_CHUNKS = (b'%x\r\n' % 65536 + b'x' * 65536 + b'\r\n') * 128 + b'0\r\n\r\n'
CHECKED_OFFSET = 5  # the port offset that checks digest answers
LAST_OFFSET = 7
PASSWORD = b''  # UTF-8, from standard input
OK = b'HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n<ok>ok</ok>'
NUL_ANSWER = b'<linkState>u\x00p</linkState><portFailure>\x88\xd9\x8f\xed</portFailure>'
GIVE_UP = 30  # seconds: no behaviour lasts longer, whatever the client does


def log(text):
    print(text, flush=True)


PARAM = re.compile(rb'([A-Za-z0-9_*-]+)\s*=\s*(?:"((?:[^"\\]|\\.)*)"|([^\s,"]+))')


def digest_ok(authorization, method, target):
    """Whether a Digest answer to UTF8_CHALLENGE is right: the realm echoed
    byte for byte, and the response computed over those bytes."""
    if not authorization.startswith(b'Digest '):
        return False
    params = {}
    for name, quoted, token in PARAM.findall(authorization[len(b'Digest '):]):
        params[name.lower()] = re.sub(rb'\\(.)', rb'\1', quoted) if quoted or not token else token
    need = (b'username', b'realm', b'nonce', b'uri', b'nc', b'cnonce', b'qop', b'response', b'algorithm')
    if any(n not in params for n in need):
        return False
    if (params[b'realm'] != UTF8_REALM or params[b'nonce'] != NONCE or params[b'uri'] != target or
            params[b'qop'] != b'auth' or params[b'algorithm'] != b'SHA-256'):
        return False

    def h(data):
        return hashlib.sha256(data).hexdigest().encode('ascii')
    ha1 = h(params[b'username'] + b':' + UTF8_REALM + b':' + PASSWORD)
    ha2 = h(method + b':' + target)
    expected = h(b':'.join((ha1, NONCE, params[b'nc'], params[b'cnonce'], b'auth', ha2)))
    return params[b'response'] == expected


def read_request(conn, buf):
    """One request (line, headers, Content-Length body) as (method, target,
    Authorization value or None); None at end of stream."""
    while b'\r\n\r\n' not in buf[0]:
        data = conn.recv(65536)
        if not data:
            return None
        buf[0] += data
    head, rest = buf[0].split(b'\r\n\r\n', 1)
    lines = head.split(b'\r\n')
    length = 0
    auth = None
    for line in lines[1:]:
        name, _, value = line.partition(b':')
        if name.strip().lower() == b'content-length':
            length = int(value.strip())
        if name.strip().lower() == b'authorization':
            auth = value.strip()
    while len(rest) < length:
        data = conn.recv(65536)
        if not data:
            return None
        rest += data
    buf[0] = rest[length:]
    parts = lines[0].split(b' ')
    return parts[0], parts[1] if len(parts) > 1 else b'', auth


def forever(conn, piece, pause=0.0):
    """Sends `piece` again and again until the client goes or time is up."""
    end = time.monotonic() + GIVE_UP
    while time.monotonic() < end:
        conn.sendall(piece)
        if pause:
            time.sleep(pause)


def trickle(conn, data):
    end = time.monotonic() + GIVE_UP
    for i in range(len(data)):
        if time.monotonic() > end:
            return
        conn.sendall(data[i:i + 1])
        time.sleep(1)


CHUNKED = b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n'

# name: what to do with a connection once the request arrived. Returns True
# when the connection may serve the next request.
CASES = {
    'ok': lambda c: c.sendall(OK) or True,
    'chunked-ok': lambda c: c.sendall(CHUNKED + b'5\r\n<ok/>\r\n5;x=y\r\n<b>ok\r\n0\r\n\r\n') or True,
    'trickle': lambda c: trickle(c, OK),
    'endless-headers': lambda c: c.sendall(b'HTTP/1.1 200 OK\r\n') or forever(c, b'X-A: b\r\n' * 512),
    'many-headers': lambda c: c.sendall(b'HTTP/1.1 200 OK\r\n' + b'X-A: b\r\n' * 40000 +
                                        b'Content-Length: 2\r\n\r\nok'),
    'long-header-line': lambda c: c.sendall(b'HTTP/1.1 200 OK\r\nX-A: ') or forever(c, b'b' * 4096),
    'close-in-headers': lambda c: c.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Pa'),
    'close-in-status-line': lambda c: c.sendall(b'HTTP/1.1 20'),
    'chunked-cut-in-data': lambda c: c.sendall(CHUNKED + b'5\r\n<ok/>\r\n8\r\n<o'),
    'chunked-cut-after-data': lambda c: c.sendall(CHUNKED + b'5\r\n<ok/>\r'),
    'chunked-cut-before-end': lambda c: c.sendall(CHUNKED + b'5\r\n<ok/>\r\n'),
    'chunk-overrun': lambda c: c.sendall(CHUNKED + b'3\r\n<ok/>\r\n0\r\n\r\n'),
    'chunk-size-invalid': lambda c: c.sendall(CHUNKED + b'zz\r\n<ok/>\r\n0\r\n\r\n'),
    'chunk-size-enormous': lambda c: c.sendall(CHUNKED + b'FFFFFFFFFFFFFFFFFFFF\r\n<ok/>\r\n0\r\n\r\n'),
    'chunks-endless': lambda c: c.sendall(CHUNKED) or forever(c, b'400\r\n' + b'x' * 1024 + b'\r\n'),
    'content-length-twice': lambda c: c.sendall(
        b'HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n<ok/>'),
    'content-length-short': lambda c: c.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n<ok/>'),
    'status-abc': lambda c: c.sendall(b'HTTP/1.1 abc\r\nContent-Length: 5\r\n\r\n<ok/>') or True,
    'redirect-relative': lambda c: c.sendall(
        b'HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 5\r\n\r\n<ok/>') or True,
    # Answers this request, then closes the connection when the next one
    # arrives on it, without answering.
    'close-next': lambda c: c.sendall(OK) or 'close-next',
    # A zero byte inside one value, a fault after it.
    'nul-in-value': lambda c: c.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n' % len(NUL_ANSWER) +
                                        NUL_ANSWER) or True,
    # A request that carried its digest answer gets a fresh, usable
    # challenge inside an 8 MB answer.
    'challenge-8mb': lambda c: c.sendall(HUGE_CHALLENGE + b'x' * (8 << 20)),
}

LOGIN_CASES = {1: lambda c: trickle(c, CHALLENGE),
               2: lambda c: c.sendall(b'HTTP/1.1 401 Unauthorized\r\n') or forever(c, b'X-A: b\r\n' * 512),
               3: lambda c: c.sendall(BASIC_ONLY),
               4: lambda c: c.sendall(SHA512_256_ONLY),
               6: lambda c: c.sendall(HUGE_CHALLENGE + b'x' * (8 << 20)),
               7: lambda c: c.sendall(HUGE_CHUNKED_CHALLENGE + EIGHT_MB_OF_CHUNKS)}


def serve(conn, peer, offset):
    buf = [b'']
    close_next = False
    try:
        while True:
            request = read_request(conn, buf)
            if request is None:
                return
            method, target, auth = request
            path = target.decode('ascii', 'replace')
            if close_next:
                log(f'{peer} {path} closed unanswered')
                return
            challenge = UTF8_CHALLENGE if offset == CHECKED_OFFSET else CHALLENGE
            if auth is None:
                log(f'{peer} {path} challenge')
                if offset in LOGIN_CASES:
                    LOGIN_CASES[offset](conn)
                    return
                conn.sendall(challenge)
                continue
            if offset == CHECKED_OFFSET and not digest_ok(auth, method, target):
                log(f'{peer} {path} digest refused')
                conn.sendall(challenge)
                continue
            name = path[len('/case/'):] if path.startswith('/case/') else 'ok'
            log(f'{peer} {path} {name}')
            result = CASES.get(name, CASES['ok'])(conn)
            if result == 'close-next':
                close_next = True
            elif result is not True:
                return
    except OSError:
        pass
    finally:
        conn.close()


def listen(address, port, offset):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((address, port))
    server.listen(16)

    def accept():
        while True:
            conn, peer = server.accept()
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn.settimeout(GIVE_UP)  # a client that stops reading ends the case too
            threading.Thread(target=serve, args=(conn, f'{peer[0]}:{peer[1]}', offset), daemon=True).start()
    threading.Thread(target=accept, daemon=True).start()


def main():
    global PASSWORD
    address, base = sys.argv[1], int(sys.argv[2])
    if not ipaddress.ip_address(address).is_loopback:
        sys.exit('hostile_switch: loopback addresses only')
    PASSWORD = sys.stdin.buffer.readline().rstrip(b'\r\n')
    if not PASSWORD:
        sys.exit('hostile_switch: no password on standard input')
    for offset in range(LAST_OFFSET + 1):
        listen(address, base + offset, offset)
    log(f'listening on {address}:{base}')
    threading.Event().wait()


if __name__ == '__main__':
    main()
