#!/usr/bin/env bash
# Runs a test in a network namespace of its own, so that its addresses and
# ports can never reach a program outside it (nor clash with another tree's
# run): loopback up, nothing else. Wine's server makes the Windows programs'
# sockets, so one started outside would make them outside: the tree's Wine
# server is stopped first, a fresh one starts inside with the first Wine
# command, and it is stopped at the end, so the tests after this one start
# theirs outside again. Hence RUN_SERIAL for every test that uses it.
#
#   own-network.sh COMMAND [ARG]...
set -uo pipefail
source "$(dirname "$0")/../../scripts/wine-env.sh"
exec unshare --net bash -c '
  ip link set lo up || { echo "own-network: loopback cannot be brought up" >&2; exit 1; }
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  "$@"
  rc=$?
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  exit $rc' own-network "$@"
