#!/usr/bin/env bash
# Runs a test with a small volume of its own: a tmpfs of SIZE mounted on DIR
# in a private mount namespace, which the test may fill to the last byte
# without touching any other file system, and which vanishes with the test.
# Wine's server opens the Windows programs' files, so one started outside
# would not see the volume: the tree's Wine server is stopped first, a fresh
# one starts inside with the first Wine command, and it is stopped at the end
# (as in own-network.sh). Hence RUN_SERIAL for every test that uses it.
#
#   own-volume.sh DIR SIZE COMMAND [ARG]...
set -uo pipefail
source "$(dirname "$0")/../../scripts/wine-env.sh"
DIR=$1 SIZE=$2
shift 2
mkdir -p "$DIR" || exit 1
exec unshare --mount --propagation private bash -c '
  dir=$1 size=$2
  shift 2
  mount -t tmpfs -o "size=$size,mode=0755" zentrova-test-volume "$dir" ||
    { echo "own-volume: cannot mount a tmpfs on $dir" >&2; exit 1; }
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  "$@"
  rc=$?
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  exit $rc' own-volume "$DIR" "$SIZE" "$@"
