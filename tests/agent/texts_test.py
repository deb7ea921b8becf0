#!/usr/bin/env python3
"""The agent's texts, with the real zentrova-agent.exe under Wine:

1. A table, one row per command and situation: the exit code and one whole
   line of standard output or error, for a Japanese user (scripts/wine-run,
   LANG=ja_JP.UTF-8) and for an English one (tests/cli/wine-run-english.sh),
   each decoded from the console's code page (932 and 437) that redirected
   text comes in.
2. Redirected bytes: check's output is exactly the code page 932 bytes of its
   Japanese text; a running agent's console line, and `status`'s text, are in
   code page 932 too, while `status --format json` gives the agent's UTF-8 as
   it came.
"""
import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from checks import check, failures, windows_path, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
JAPANESE = [os.path.join(HERE, "..", "..", "scripts", "wine-run")]
ENGLISH = [os.path.join(HERE, "..", "cli", "wine-run-english.sh")]
TAKEN = ("127.0.0.194", 9750)  # held by the test: the agent cannot listen there
AGENT = "127.0.0.191:9750"  # the running agent of part 2
NOBODY = "127.0.0.193:9750"  # no agent there
SYSTEM = "{system}"  # in a row's line: the system's own text of an error

CONFIGS = {
    "bad.ini": "[Agent]\nColour=red\n[Switch gate house]\nAddress=127.0.0.300\n",
    "plain.ini": "[Switch gate]\nAddress=127.0.0.1\nLogin_Passwd=plain\nPort5.Watch=icmp:127.0.0.2\n",
    "taken.ini": "[Agent]\nListen=%s:%d\n" % TAKEN,
    "nobody.ini": "[Agent]\nListen=%s\n" % NOBODY,
}


def rows(folder):
    """(args, standard input, exit code, stream, Japanese line, English line)."""
    full = windows_path(os.path.join(folder, "bad.ini"))
    bad_switch = 'zentrova-agent set-password "gate house" --config bad.ini'
    return [
        (["check", "--config", "bad.ini"], b"", 2, "err",
         "2: [Agent] の不明なキー: Colour", "2: unknown key Colour in [Agent]"),
        (["check", "--config", "bad.ini"], b"", 2, "err",
         "3: [Switch gate house] に Login_Passwd がありません。次のコマンドで保存してください: " + bad_switch,
         "3: [Switch gate house] has no Login_Passwd; store one with: " + bad_switch),
        (["check", "--config", "bad.ini"], b"", 2, "err",
         '4: アドレスが正しくありません: "127.0.0.300"（A.B.C.D）', '4: bad address "127.0.0.300" (expected A.B.C.D)'),
        (["check", "--config", "plain.ini"], b"", 0, "out",
         "[Switch gate] 127.0.0.1 24 ポート、ユーザー admin、パスワード 平文",
         "[Switch gate] 127.0.0.1 24 ports, user admin, password plain"),
        (["check", "--config", "plain.ini"], b"", 0, "out",
         '  5 番ポート "" 監視 icmp:127.0.0.2、10 秒ごと、3 回続けて失敗で再起動、再起動の間隔 600 秒以上、1 日 3 回まで',
         '  port 5 "" watch icmp:127.0.0.2 every 10s, restart after 3 failed checks, cooldown 600s, at most 3 a day'),
        (["check", "--config", "plain.ini"], b"", 0, "err",
         "3: 警告: パスワードが平文です。次のコマンドで保護して保存してください: "
         "zentrova-agent set-password gate --config plain.ini",
         "3: warning: plain password; store it protected with: zentrova-agent set-password gate --config plain.ini"),
        (["check", "--config", "missing.ini"], b"", 2, "err",
         "0: 設定ファイルを開けません: missing.ini（Windows のエラー 2）", "0: cannot open missing.ini (Windows error 2)"),
        (["run", "--config", "bad.ini"], b"", 2, "err",
         "zentrova-agent: bad.ini: 設定に問題があるため開始しません:",
         "zentrova-agent: bad.ini: not started, the configuration has problems:"),
        (["run", "--config", "bad.ini"], b"", 2, "err",
         "zentrova-agent: 2: [Agent] の不明なキー: Colour", "zentrova-agent: 2: unknown key Colour in [Agent]"),
        (["run", "--config", "taken.ini"], b"", 1, "err",
         "zentrova-agent: 待ち受けできません: %s:%d" % TAKEN, "zentrova-agent: cannot listen on %s:%d" % TAKEN),
        (["install", "--config", "bad.ini"], b"", 2, "err",
         "zentrova-agent: %s: 設定に問題があるため登録しません（zentrova-agent check --config bad.ini で確認してください）"
         % full,
         "zentrova-agent: %s: not installed, the configuration has problems (see zentrova-agent check --config "
         "bad.ini)" % full),
        (["uninstall"], b"", 1, "err",
         "zentrova-agent: サービス ZentrovaAgent を開けません: %s（1060）" % SYSTEM,
         "zentrova-agent: the service ZentrovaAgent cannot be opened: %s (1060)" % SYSTEM),
        (["set-password", "gate", "--config", "plain.ini"], b"\n", 2, "err",
         "zentrova-agent: 空のパスワードは保存しません", "zentrova-agent: an empty password is not stored"),
        (["set-password", "gate", "--config", "plain.ini"], b"Pw\x00x\n", 2, "err",
         "zentrova-agent: パスワードの行に NUL 文字があります: 保存しません",
         "zentrova-agent: the password line holds a NUL character: not stored"),
        (["set-password", "nosuch", "--config", "plain.ini"], b"Pw-texts-1\n", 2, "err",
         "zentrova-agent: [Switch nosuch] がありません: plain.ini", "zentrova-agent: no [Switch nosuch] in plain.ini"),
        (["set-password", "gate", "--config", "stored.ini"], b"Pw-texts-1\n", 0, "out",
         "[Switch gate] のパスワードを保護して保存しました: stored.ini",
         "stored the protected password of [Switch gate] in stored.ini"),
        (["status", "--config", "nobody.ini"], b"", 3, "out",
         "zentrova-agent: エージェントに接続できません: %s (%s)" % (NOBODY, SYSTEM),
         "zentrova-agent: cannot reach the agent at %s (%s)" % (NOBODY, SYSTEM)),
    ]


def pattern(line):
    return re.compile(re.escape(line).replace(re.escape(SYSTEM), r"\S.*"))


def write(folder, name, text, encoding="utf-8"):
    with open(os.path.join(folder, name), "w", encoding=encoding, newline="\r\n") as f:
        f.write(text)


def table(exe, folder):
    for args, stdin, code, stream, japanese, english in rows(folder):
        for runner, codepage, line in ((JAPANESE, "cp932", japanese), (ENGLISH, "cp437", english)):
            write(folder, "stored.ini", CONFIGS["plain.ini"])
            result = subprocess.run(runner + [exe] + args, input=stdin, capture_output=True, cwd=folder, timeout=60)
            text = (result.stdout if stream == "out" else result.stderr).decode(codepage, "replace")
            label = "%s (%s)" % (" ".join(args), codepage)
            found = any(pattern(line).fullmatch(got) for got in text.splitlines())
            if check(result.returncode == code and found,
                     "%s: exit %d (expected %d), no line %r in:\n%s" % (label, result.returncode, code, line, text)):
                print("ok: %s: %s" % (label, line), flush=True)
            check(b"Pw" not in result.stdout + result.stderr, label + ": the password is shown")


def redirected_bytes(exe, folder):
    # check: the whole output is the code page 932 of its Japanese text.
    write(folder, "jp.ini", "[Switch 入口]\nAddress=127.0.0.192\nLogin_Passwd=DPAPI-MACHINE:AAAA\nPort5.Name=門カメラ\n")
    result = subprocess.run(JAPANESE + [exe, "check", "--config", "jp.ini"], capture_output=True, cwd=folder,
                            timeout=60)
    expected = ("[Agent] Listen=127.0.0.1:9750 Interval=15s Journal=Zentrova.journal.jsonl DryRun=0\n"
                "[Switch 入口] 127.0.0.192 24 ポート、ユーザー admin、パスワード 保護済み（コンピューター）\n"
                '  5 番ポート "門カメラ"\n').encode("cp932")
    if check(result.returncode == 0 and result.stdout == expected,
             "check's redirected output is code page 932: exit %d, %r" % (result.returncode, result.stdout)):
        print("ok: check's output is the code page 932 bytes of its text", flush=True)

    # A running agent (its switch answers nobody: the port is closed).
    write(folder, "Zentrova.agent.ini", "[Agent]\nListen=%s\nInterval=1\n[Switch 入口]\nAddress=127.0.0.192\n"
          "Login_Passwd=x\n" % AGENT)
    log_path = os.path.join(folder, "agent.log")
    with open(log_path, "wb") as log:
        agent = subprocess.Popen(JAPANESE + [exe, "run"], stdout=log, stderr=subprocess.STDOUT, cwd=folder)
    try:
        listening = ("zentrova-agent: %s で待ち受けています、スイッチ 1 台、1 秒ごと" % AGENT).encode("cp932")
        def said():
            with open(log_path, "rb") as f:
                return any(line.rstrip(b"\r") == listening for line in f.read().split(b"\n"))
        if check(wait_for(said, 30), "the agent's console line in code page 932: %r" % open(log_path, "rb").read()):
            print("ok: run's console line in code page 932", flush=True)

        def scanned():
            result = subprocess.run(JAPANESE + [exe, "status", "--format", "json"], capture_output=True, cwd=folder,
                                    timeout=60)
            try:
                status = json.loads(result.stdout.decode("utf-8"))
            except (UnicodeDecodeError, ValueError):
                return None
            return (result, status) if status["switches"][0]["up"] is not None else None
        got = wait_for(scanned, 30)
        if check(got is not None, "status --format json: the agent's JSON, in UTF-8, after the first scan"):
            result, status = got
            if check(status["switches"][0]["name"] == "入口" and "入口".encode("utf-8") in result.stdout
                     and result.returncode == 2,
                     "status --format json keeps the UTF-8 bytes: exit %d, %r" % (result.returncode, result.stdout[:200])):
                print("ok: status --format json in UTF-8", flush=True)
        result = subprocess.run(JAPANESE + [exe, "status"], capture_output=True, cwd=folder, timeout=60)
        first = result.stdout.split(b"\n")[0]
        if check(result.returncode == 2 and first.startswith("入口 (127.0.0.192): 応答なし (".encode("cp932"))
                 and "入口".encode("utf-8") not in result.stdout,
                 "status's redirected text is code page 932: exit %d, %r" % (result.returncode, result.stdout)):
            print("ok: status's text in code page 932", flush=True)
    finally:
        agent.send_signal(signal.SIGKILL)
        agent.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--agent", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--case", required=True)
    args = parser.parse_args()
    folder = args.case
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(args.agent, folder)
    shutil.copy(args.library, folder)
    exe = os.path.join(folder, "zentrova-agent.exe")
    for name, text in CONFIGS.items():
        write(folder, name, text)
    taken = socket.socket()
    taken.bind(TAKEN)
    taken.listen()
    try:
        table(exe, folder)
    finally:
        taken.close()
    redirected_bytes(exe, folder)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
