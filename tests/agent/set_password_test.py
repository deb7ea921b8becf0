#!/usr/bin/env python3
"""set-password's file, with the real zentrova-agent.exe under Wine, on a small
volume of the test's own (a tmpfs that own-volume.sh mounts on VOLUME):

1. Refused password lines (a table): a NUL, a carriage return inside or
   before the line end, an empty line: exit 2 and a line naming the problem,
   never the password; the file untouched.
2. Two overlapping runs: one waits for its password on a pipe while another
   stores its own; then the first gets its line. Both changes are in the
   file, and nothing else of it changed. (A run that waits for another's lock
   is agent_config_lock_test.)
3. A full volume: set-password fails with the system's text of the error and
   exit 1, the file is byte for byte as it was and no new file is left
   beside it; once space is freed the same command stores the password.
"""
import argparse
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from checks import check, failures, windows_path  # noqa: E402

WINE = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "wine-run")]
SWITCHES = ["a", "b", "c", "d"]
# CRLF, comments and a code point outside ASCII, as a site writes them.
CONFIG = ("; 現場の設定\r\n[Agent]\r\nListen=127.0.0.1:9750\r\n\r\n" + "".join(
    "[Switch %s] ; 棟 %s\r\nAddress=127.0.0.%d\r\nModel=24\r\nLogin_ID=admin\r\n"
    "Login_Passwd=typed by hand ; replaced\r\nPort3.Name=カメラ %s\r\n\r\n" % (name, name, 10 + i, name)
    for i, name in enumerate(SWITCHES))).encode("utf-8")
PASSWORD = "Pw#file-71"  # the test's own; only ever on standard input


def start(exe, config, switch):
    return subprocess.Popen(WINE + [exe, "set-password", switch, "--config", windows_path(config)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def finish(run, line):
    out, err = run.communicate(line, timeout=60)
    # The test's user is Japanese: the texts come in Japanese, in code page 932.
    return run.returncode, out.decode("cp932", "replace") + err.decode("cp932", "replace")


def set_password(exe, config, switch, line):
    return finish(start(exe, config, switch), line)


def passwords(data):
    """Each switch's Login_Passwd value, and the file with those values blanked."""
    found = {}
    for name, value in re.findall(rb"\[Switch (\w+)\][^\[]*?Login_Passwd=([^\r\n]*)", data):
        found[name.decode()] = value.decode("utf-8", "replace")
    return found, re.sub(rb"(Login_Passwd=)[^\r\n;]*", rb"\1", data)


def write_config(config):
    with open(config, "wb") as f:
        f.write(CONFIG)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_stored(config, switches, label):
    data = read(config)
    values, rest = passwords(data)
    _, original_rest = passwords(CONFIG)
    for name in SWITCHES:
        protected = values.get(name, "").startswith("DPAPI-MACHINE:")
        check(protected == (name in switches), "%s: [Switch %s] %s" %
              (label, name, "lost its change" if name in switches else "was changed"))
    check(rest == original_rest, label + ": more than the passwords changed")
    check(sorted(os.listdir(os.path.dirname(config))) == ["Zentrova.agent.ini"],
          label + ": files left beside the configuration: %s" % os.listdir(os.path.dirname(config)))


def refusals(exe, config):
    # name, standard input, the words that must name the problem; the pieces
    # Qz7 and Wv9 of each password must never be shown.
    cases = [
        ("NUL inside", b"Qz7\x00Wv9\n", "NUL 文字"),
        ("NUL at the start", b"\x00Qz7Wv9\n", "NUL 文字"),
        ("CR inside", b"Qz7\rWv9\n", "復帰文字（CR）"),
        ("CR before CRLF", b"Qz7Wv9\r\r\n", "復帰文字（CR）"),
        ("CR alone", b"\r\r\n", "復帰文字（CR）"),
        ("empty line", b"\n", "空のパスワード"),
    ]
    for name, line, words in cases:
        write_config(config)
        code, text = set_password(exe, config, "a", line)
        label = "refusal (%s)" % name
        check(code == 2, "%s: exit %d, not 2 (%s)" % (label, code, text.strip()))
        check(words in text, "%s: %r does not say %r" % (label, text.strip(), words))
        check("Qz7" not in text and "Wv9" not in text, label + ": the password is shown")
        check(read(config) == CONFIG, label + ": the file changed")


def overlapping(exe, config):
    write_config(config)
    waiting = start(exe, config, "a")  # no line yet: it waits for its password
    code, text = set_password(exe, config, "b", (PASSWORD + "\n").encode())
    check(code == 0, "overlap: the second run: exit %d (%s)" % (code, text.strip()))
    code, text = finish(waiting, (PASSWORD + "\n").encode())
    check(code == 0, "overlap: the waiting run: exit %d (%s)" % (code, text.strip()))
    check_stored(config, {"a", "b"}, "overlap")


def full_volume(exe, config, volume):
    write_config(config)
    filler = os.path.join(volume, "..filler")
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        while os.write(fd, b"x" * 512) > 0:
            pass
    except OSError:
        pass  # no space left: what the test wants
    os.close(fd)
    code, text = set_password(exe, config, "c", (PASSWORD + "\n").encode())
    # ERROR_DISK_FULL (112) with the system's own text before the number.
    check(code == 1, "full volume: exit %d, not 1 (%s)" % (code, text.strip()))
    check(re.search(r"Zentrova\.agent\.ini を書き込めません（元のままです）: \S.*（112）", text),
          "full volume: no system text of the error: %r" % text.strip())
    check(PASSWORD not in text, "full volume: the password is shown")
    check(read(config) == CONFIG, "full volume: the file is not byte for byte as it was")
    left = sorted(os.listdir(volume))
    check(left == ["..filler", "Zentrova.agent.ini"], "full volume: files left behind: %s" % left)
    os.remove(filler)
    code, text = set_password(exe, config, "c", (PASSWORD + "\n").encode())
    check(code == 0, "space freed: exit %d (%s)" % (code, text.strip()))
    check_stored(config, {"c"}, "space freed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--agent", required=True)
    parser.add_argument("--volume", required=True)
    args = parser.parse_args()
    if not os.path.ismount(args.volume):
        print("set_password_test: %s is not a volume of its own (run it through own-volume.sh)" % args.volume)
        return 1
    folder = os.path.join(args.volume, "site")
    os.makedirs(folder, exist_ok=True)
    config = os.path.join(folder, "Zentrova.agent.ini")
    # The first Wine process of a Wine server starts Wine's system processes,
    # which inherit its standard streams and keep them open while any Wine
    # process runs (docs/wine.md): were that a run of the test, reading its
    # output to the end would wait for the run that waits for its password.
    # One Wine process of the test's own, with no pipe of the test, starts them
    # and keeps them meanwhile.
    keeper = subprocess.Popen(WINE + ["cmd", "/c", "set /p x="], stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(WINE + ["cmd", "/c", "exit"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    refusals(args.agent, config)
    overlapping(args.agent, config)
    full_volume(args.agent, config, folder)
    keeper.communicate(b"\n", timeout=60)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
