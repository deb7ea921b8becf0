#!/usr/bin/env bash
# Makes the Windows Installer package (CMake target `msi`):
#   1. copies the files to package into a staging folder, as the zip holds
#      them, and signs the programs and the DLL there (scripts/sign.sh);
#   2. builds the package from package/Zentrova.wxs with wixl;
#   3. adds with msibuild what wixl has no element for (package/tables):
#      the database's code page 932, for the Japanese shortcut name
#      (_ForceCodepage, Shortcut); the searches for what the installed
#      package remembers: its folder and whether the agent was installed
#      (AppSearch, RegLocator), and the feature condition that keeps the
#      agent at an upgrade (Condition); the access lists of the folder and of
#      the users' settings file (MsiLockPermissionsEx); the service's restart
#      on failure, also after an exit with an error (MsiServiceConfig,
#      MsiServiceConfigFailureActions); the two files never replaced and kept
#      at uninstall (Component attributes: permanent, never overwrite);
#   4. signs the package last.
#
#   make-msi.sh OUTPUT VERSION ZENTROVA_EXE CLI_EXE AGENT_EXE SIMULATOR_DLL SETUP_DLL README
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -eq 8 ] || { echo "usage: $0 OUTPUT VERSION ZENTROVA_EXE CLI_EXE AGENT_EXE SIMULATOR_DLL SETUP_DLL README" >&2; exit 2; }
OUTPUT=$1 VERSION=$2 ZENTROVA_EXE=$3 CLI_EXE=$4 AGENT_EXE=$5 SIMULATOR_DLL=$6 SETUP_DLL=$7 README=$8
TABLES="$ROOT/package/tables"

STAGE="$(mktemp -d "${TMPDIR:-/tmp}/zentrova-msi.XXXXXX")"
trap 'rm -rf -- "$STAGE"' EXIT
FILES="$STAGE/files"
mkdir -p "$FILES/simulator-library" "$FILES/examples/prometheus"
cp "$ZENTROVA_EXE" "$CLI_EXE" "$AGENT_EXE" "$FILES/"
cp "$SETUP_DLL" "$FILES/ZentrovaSetup.dll"
cp "$README" "$FILES/README.txt"
cp "$ROOT/LICENSE" "$FILES/LICENSE.txt"
cp "$ROOT/settings/Zentrova.defaults.ini" "$FILES/"
# The users' settings file, empty: it exists so that its access list can let
# users write it in a folder where they cannot create files.
: >"$FILES/Zentrova.ini"
cp "$SIMULATOR_DLL" "$ROOT/package/simulator-library/README.txt" "$FILES/simulator-library/"
cp "$ROOT/examples/Zentrova.agent.ini" "$FILES/examples/"
cp "$ROOT"/examples/prometheus/{prometheus.yml,zentrova-alerts.yml,zentrova-alerts.test.yml} "$FILES/examples/prometheus/"

# The programs are signed before they go into the package.
"$ROOT/scripts/sign.sh" "$FILES/Zentrova.exe" "$FILES/zentrova-cli.exe" "$FILES/zentrova-agent.exe" \
  "$FILES/simulator-library/HCNetSDK.dll" "$FILES/ZentrovaSetup.dll"

MSI="$STAGE/Zentrova.msi"
log="$STAGE/wixl.log"
# wixl finds the sources relative to its working folder.
if ! (cd "$FILES" && wixl -a x64 -D Version="$VERSION" -o "$MSI" "$ROOT/package/Zentrova.wxs") >"$log" 2>&1 ||
  grep -q 'libmsi\|unimplemented' "$log"; then
  cat "$log" >&2
  echo "make-msi: wixl could not build the package" >&2
  exit 1
fi

# The code page first: the shortcut's name is Japanese. wixl's empty Shortcut
# table goes, so that the import makes the table with its own columns (an
# import into an existing table fills its columns by position).
msibuild "$MSI" -q "DROP TABLE Shortcut" || { echo "make-msi: msibuild cannot drop the Shortcut table" >&2; exit 1; }
for table in _ForceCodepage Shortcut AppSearch RegLocator Condition MsiLockPermissionsEx MsiServiceConfig \
  MsiServiceConfigFailureActions; do
  msibuild "$MSI" -i "$TABLES/$table.idt" || { echo "make-msi: msibuild cannot import $table.idt" >&2; exit 1; }
done
queries=(
  # Tools cannot be left out (wixl drops Absent="disallow").
  "UPDATE Feature SET Attributes = 16 WHERE Feature = 'Tools'"
  # 16 permanent + 128 never overwrite, besides wixl's 256 (64-bit).
  "UPDATE Component SET Attributes = 400 WHERE Component = 'Defaults' OR Component = 'Settings'"
  "UPDATE Property SET Value = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;AGENTCONFIG;INSTALLDIR;PREVIOUSAGENT' WHERE Property = 'SecureCustomProperties'"
  # The actions of the tables above, at their usual places.
  "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('AppSearch', 50)"
  "INSERT INTO InstallUISequence (Action, Sequence) VALUES ('AppSearch', 50)"
  "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveShortcuts', 3200)"
  "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('CreateShortcuts', 4500)"
  "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('MsiConfigureServices', 'VersionNT >= 600', 5850)"
  # Fixed places for the actions that wixl sequences by Before/After: the
  # older package removed before anything is installed (so that its
  # uninstall cannot remove what this one installs), the folder known for
  # the installed programs' entry and for FinishAgent, which runs once the
  # service is registered.
  "UPDATE InstallExecuteSequence SET Sequence = 1401 WHERE Action = 'RemoveExistingProducts'"
  "UPDATE InstallExecuteSequence SET Sequence = 1001 WHERE Action = 'SetInstallLocation'"
  "UPDATE InstallExecuteSequence SET Sequence = 1002 WHERE Action = 'FinishAgentData'"
  "UPDATE InstallExecuteSequence SET Sequence = 5950 WHERE Action = 'FinishAgent'"
)
for query in "${queries[@]}"; do
  msibuild "$MSI" -q "$query" || { echo "make-msi: msibuild failed: $query" >&2; exit 1; }
done

# The package last, once it is complete.
"$ROOT/scripts/sign.sh" "$MSI"
mv -f "$MSI" "$OUTPUT"
echo "make-msi: $OUTPUT"
