#!/usr/bin/env python3
"""The MSI's tables, read back with msiinfo: what Wine's msiexec does not act
on (access lists, service failure actions, permanent components) and what
the package must say for Windows.

    msi_tables_test.py MSI VERSION

Each check is a named case; every failed case is printed, then the exit code
is 1."""
import re
import subprocess
import sys

MSI, VERSION = sys.argv[1], sys.argv[2]


def table(name):
    """The rows of one table as dictionaries (msiinfo export gives UTF-8)."""
    text = subprocess.run(["msiinfo", "export", MSI, name], check=True, capture_output=True).stdout.decode()
    lines = text.replace("\r\n", "\n").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def one(rows, **match):
    found = [r for r in rows if all(r.get(k) == v for k, v in match.items())]
    assert len(found) == 1, f"{len(found)} rows match {match}"
    return found[0]


# ---- access lists --------------------------------------------------------
RIGHTS = {"FA": 0x1F01FF, "FR": 0x120089, "FW": 0x120116, "FX": 0x1200A0, "GA": 0x10000000, "GW": 0x40000000,
          "GR": 0x80000000, "GX": 0x20000000, "SD": 0x10000, "WD": 0x40000, "WO": 0x80000, "RC": 0x20000}
# Any of these lets a trustee change a file or folder (or what it holds).
WRITE = 0x2 | 0x4 | 0x10 | 0x40 | 0x100 | 0x10000 | 0x40000 | 0x80000 | 0x40000000 | 0x10000000
MODIFY = 0x1301BF  # read, write, execute, delete: what users may do to their settings
ADMINISTRATORS = {"SY", "BA"}


def rights(text):
    if text.lower().startswith("0x"):
        return int(text, 16)
    codes = [text[i:i + 2] for i in range(0, len(text), 2)]
    return sum(RIGHTS[code] for code in codes)


def dacl(sddl):
    """(protected, [(type, flags, mask, trustee)]) of an SDDL text's DACL."""
    match = re.fullmatch(r"D:(P?)(?:AI)?((?:\([^)]*\))+)", sddl)
    assert match, f"not a DACL alone: {sddl}"
    aces = []
    for ace in re.findall(r"\(([^)]*)\)", match.group(2)):
        kind, flags, mask, _, _, trustee = ace.split(";")
        aces.append((kind, flags, rights(mask), trustee))
    return match.group(1) == "P", aces


def writers(sddl):
    """The trustees an allowing entry lets write, with their rights."""
    return {trustee: mask for kind, _, mask, trustee in dacl(sddl)[1] if kind == "A" and mask & WRITE}


files, components, directories = table("File"), table("Component"), table("Directory")
locks = table("MsiLockPermissionsEx")


def folder_path(directory):
    row = one(directories, Directory=directory)
    name = row["DefaultDir"].split("|")[-1]
    parent = row["Directory_Parent"]
    return name if directory == "INSTALLDIR" else (folder_path(parent) + "/" + name if parent else None)


def file_path(row):
    folder = folder_path(one(components, Component=row["Component_"])["Directory_"])
    return folder + "/" + row["FileName"].split("|")[-1] if folder else None


def case_folder_lock():
    lock = one(locks, LockObject="INSTALLDIR", Table="CreateFolder")
    protected, aces = dacl(lock["SDDLText"])
    assert protected, "the folder inherits entries from its parent (a changed INSTALLDIR could let users in)"
    assert set(writers(lock["SDDLText"])) <= ADMINISTRATORS, writers(lock["SDDLText"])
    assert all("OI" in flags and "CI" in flags for _, flags, _, _ in aces), "not inherited by files and folders"
    users = [mask for kind, _, mask, trustee in aces if trustee == "BU" and kind == "A"]
    assert users == [0x1200A9], f"users' rights on the folder: {users} (read and execute only)"
    one(table("CreateFolder"), Directory_="INSTALLDIR")


def case_settings_lock():
    lock = one(locks, LockObject="Zentrova.ini", Table="File")
    protected, _ = dacl(lock["SDDLText"])
    assert protected
    assert writers(lock["SDDLText"]) == {"SY": 0x1F01FF, "BA": 0x1F01FF, "BU": MODIFY}, writers(lock["SDDLText"])
    assert file_path(one(files, File="Zentrova.ini")) == "Zentrova/Zentrova.ini"


def case_nothing_else_for_users():
    for lock in locks:
        others = set(writers(lock["SDDLText"])) - ADMINISTRATORS
        if others:
            assert (lock["LockObject"], lock["Table"]) == ("Zentrova.ini", "File"), f"{lock} lets {others} write"
        assert not lock["Condition"], f"{lock['MsiLockPermissionsEx']} applies only sometimes"
    for row in files:
        # Every file under the locked folder, so that it inherits its entries.
        assert (file_path(row) or "").startswith("Zentrova/"), f"{row['File']} outside the installation folder"


def case_programs_admin_only():
    locked = {lock["LockObject"] for lock in locks if lock["Table"] == "File"}
    for row in files:
        if re.search(r"\.(exe|dll)$", row["FileName"], re.I):
            assert row["File"] not in locked, f"{row['File']} has an access list of its own"


def case_kept_files():
    for name, key in [("Defaults", "Zentrova.defaults.ini"), ("Settings", "Zentrova.ini")]:
        row = one(components, Component=name, KeyPath=key)
        assert int(row["Attributes"]) & (16 | 128) == 16 | 128, f"{name}: {row['Attributes']} (permanent, never overwrite)"
    for row in components:
        if row["Component"] not in ("Defaults", "Settings"):
            assert int(row["Attributes"]) & 16 == 0, f"{row['Component']} is permanent"
        assert int(row["Attributes"]) & 256, f"{row['Component']} is not 64-bit"


def case_service():
    service = one(table("ServiceInstall"), Name="ZentrovaAgent")
    assert (service["ServiceType"], service["StartType"], service["ErrorControl"]) == ("16", "2", "1"), service
    assert service["StartName"] == "" and service["Password"] == "", "not LocalSystem"
    assert service["Arguments"] == 'run --service --config "[INSTALLDIR]Zentrova.agent.ini"', service["Arguments"]
    assert one(components, Component=service["Component_"])["KeyPath"] == "zentrova_agent.exe"
    one(table("FeatureComponents"), Feature_="Agent", Component_=service["Component_"])
    control = one(table("ServiceControl"), Name="ZentrovaAgent")
    # Stopped at install and uninstall, removed at uninstall; never started by the table.
    assert int(control["Event"]) == 2 | 32 | 128, control["Event"]


def case_failure_actions():
    actions = one(table("MsiServiceConfigFailureActions"), Name="ZentrovaAgent")
    assert actions["Actions"] == "1[~]1[~]1" and actions["DelayActions"] == "10000[~]10000[~]60000", actions
    assert actions["ResetPeriod"] == "86400" and int(actions["Event"]) & 1, actions
    flag = one(table("MsiServiceConfig"), Name="ZentrovaAgent")
    assert (flag["ConfigType"], flag["Argument"]) == ("4", "1"), flag
    sequence = {r["Action"]: int(r["Sequence"]) for r in table("InstallExecuteSequence")}
    assert sequence["InstallServices"] < sequence["MsiConfigureServices"] < sequence["InstallFinalize"], sequence


def case_event_source():
    registry = table("Registry")
    key = r"SYSTEM\CurrentControlSet\Services\EventLog\Application\ZentrovaAgent"
    assert one(registry, Key=key, Name="EventMessageFile")["Value"] == "[#zentrova_agent.exe]"
    assert one(registry, Key=key, Name="TypesSupported")["Value"] == "#7"


def case_features():
    features = table("Feature")
    tools, agent = one(features, Feature="Tools"), one(features, Feature="Agent")
    assert tools["Level"] == "1" and int(tools["Attributes"]) & 16, tools  # always installed, not absent
    assert int(agent["Level"]) > 1, "Agent would be installed unasked"
    one(table("Condition"), Feature_="Agent", Level="1", Condition="PREVIOUSAGENT")
    one(table("AppSearch"), Property="PREVIOUSAGENT", Signature_="RememberedAgent")
    one(table("AppSearch"), Property="INSTALLDIR", Signature_="RememberedFolder")
    for signature, name in [("RememberedAgent", "Agent"), ("RememberedFolder", "InstallDir")]:
        one(table("RegLocator"), Signature_=signature, Root="2", Key="Software\\Zentrova", Name=name, Type="18")
    secure = one(table("Property"), Property="SecureCustomProperties")["Value"].split(";")
    assert {"AGENTCONFIG", "INSTALLDIR", "PREVIOUSAGENT"} <= set(secure), secure


def case_product():
    properties = {r["Property"]: r["Value"] for r in table("Property")}
    assert properties["ProductVersion"] == VERSION, properties["ProductVersion"]
    assert properties["ALLUSERS"] == "1" and properties["ProductName"] == "Zentrova", properties
    assert properties["Manufacturer"] == "the Zentrova developers"
    summary = subprocess.run(["msiinfo", "suminfo", MSI], check=True, capture_output=True, text=True).stdout
    assert re.search(r"^Template: x64;1033$", summary, re.M) and properties["ProductLanguage"] == "1033", summary


def case_upgrades():
    condition = one(table("LaunchCondition"), Condition="NOT WIX_DOWNGRADE_DETECTED")
    assert condition["Description"].startswith("A newer version of Zentrova is already installed."), condition
    sequence = {r["Action"]: int(r["Sequence"]) for r in table("InstallExecuteSequence")}
    assert sequence["AppSearch"] < sequence["LaunchConditions"] < sequence["CostInitialize"], sequence
    assert sequence["InstallValidate"] < sequence["RemoveExistingProducts"] < sequence["InstallInitialize"], sequence
    assert sequence["CostFinalize"] < sequence["SetInstallLocation"] < sequence["InstallValidate"], sequence
    assert sequence["CostFinalize"] < sequence["FinishAgentData"] < sequence["InstallInitialize"], sequence
    assert sequence["InstallServices"] < sequence["FinishAgent"] < sequence["InstallFinalize"], sequence


def case_shortcut():
    shortcut = one(table("Shortcut"), Shortcut="ZentrovaShortcut")
    assert shortcut["Name"].split("|")[-1] == "Velmora PoE HUB ツール", shortcut["Name"]
    assert (shortcut["Directory_"], shortcut["Target"], shortcut["WkDir"]) == \
        ("ProgramMenuFolder", "[#Zentrova.exe]", "INSTALLDIR"), shortcut


def case_files():
    expected = sorted(f"Zentrova/{name}" for name in [
        "LICENSE.txt", "README.txt", "Zentrova.defaults.ini", "Zentrova.exe", "Zentrova.ini", "zentrova-cli.exe",
        "zentrova-agent.exe", "simulator-library/HCNetSDK.dll", "simulator-library/README.txt", "examples/Zentrova.agent.ini",
        "examples/prometheus/prometheus.yml", "examples/prometheus/zentrova-alerts.yml",
        "examples/prometheus/zentrova-alerts.test.yml"])
    assert sorted(file_path(row) for row in files) == expected, sorted(file_path(row) for row in files)


CASES = [(name[len("case_"):], function) for name, function in list(globals().items()) if name.startswith("case_")]
failed = 0
for name, function in CASES:
    try:
        function()
        print(f"ok: {name}")
    except AssertionError as error:
        failed += 1
        print(f"FAIL: {name}: {error}", file=sys.stderr)
print(f"{len(CASES)} cases, {failed} failed")
sys.exit(1 if failed else 0)
