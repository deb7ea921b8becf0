#!/usr/bin/env bash
# Runs monitor_dpi_test three times on one settings file: at 144 DPI on a
# 1920 x 1536 screen, at 192 DPI on 2560 x 2048, then at 96 DPI on a
# 1280 x 800 screen, smaller than the window left at 192. Each run has its
# DPI's Wine prefix (tests/ui/dpi-prefix.sh) and an X screen of its own.
#   monitor-dpi.sh BUILD_DIR TEST_EXE
set -uo pipefail
BUILD="$(cd "$1" && pwd)"
EXE="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
SCRIPTS="$(cd "$HERE/../../scripts" && pwd)"
UI="$(cd "$HERE/../ui" && pwd)"
source "$SCRIPTS/wine-env.sh"
"$SCRIPTS/wine-prefix.sh" || exit 1
source "$UI/dpi-prefix.sh"

step=0
for run in 144:1920x1536 192:2560x2048 96:1280x800; do
  step=$((step + 1))
  dpi="${run%%:*}"
  screen="${run#*:}"
  dpi_prefix "$BUILD" "$dpi" || { echo "the prefix for $dpi DPI could not be made"; exit 1; }
  echo "==> step $step: $dpi DPI on a $screen screen (prefix $DPI_PREFIX)"
  WINEPREFIX="$DPI_PREFIX" DPI="$dpi" STEP="$step" EXE="$EXE" SCRIPTS="$SCRIPTS" UI="$UI" \
    xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
      source "$SCRIPTS/wine-env.sh"
      source "$UI/dpi-prefix.sh"
      dpi_set_logpixels "$DPI"
      ZENTROVA_EXPECTED_DPI="$DPI" ZENTROVA_MONITOR_DPI_STEP="$STEP" wine "$EXE" --gtest_color=no
      rc=$?
      wineserver -k 2>/dev/null
      exit $rc'
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "monitor_dpi_test failed at step $step ($dpi DPI)"
    exit 1
  fi
done
echo "monitor_dpi_test passed at 144, 192 and 96 DPI"
