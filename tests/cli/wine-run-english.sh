#!/usr/bin/env bash
# Runs a Windows program under Wine as scripts/wine-run does, but for an
# English-speaking user: Wine takes the UI language and the code pages from
# the Unix LANG of each process, and a child keeps its parent's (docs/wine.md).
source "$(dirname "$0")/../../scripts/wine-env.sh"
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
exec wine "$@"
