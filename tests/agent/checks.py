"""What the agent's test scripts share: failures gathered (and printed as they
happen) for the exit code, and a path as the Windows programs under Wine take
it."""

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAILED: " + text, flush=True)
    return condition


def windows_path(path):
    return "Z:" + path.replace("/", "\\")
