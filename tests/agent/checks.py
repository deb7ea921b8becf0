"""What the agent's test scripts share: failures gathered (and printed as they
happen) for the exit code, a wait for a condition, and a path as the Windows
programs under Wine take it."""

import time

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAILED: " + text, flush=True)
    return condition


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def wait_for(predicate, seconds, pause=0.2):
    """predicate's first true result within `seconds`, or None."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(pause)
    return None
