#!/usr/bin/env bash
# Runs dpi_layout_test once for each display DPI: 96, 120, 144 and 192. Each
# run has a Wine prefix of its own in BUILD_DIR/tests/dpi-prefixes/<dpi> (a
# copy of the build tree's prefix, which stays at 96, made once) whose
# HKCU\Control Panel\Desktop\LogPixels holds that DPI, its own Wine server
# and its own X screen, as large as a screen of that DPI (1280 x 1024 at 96),
# so that the pictures hold whole windows.
#   dpi-layout.sh BUILD_DIR TEST_EXE [DPI...]
set -uo pipefail
BUILD="$(cd "$1" && pwd)"
EXE="$2"
shift 2
[ $# -gt 0 ] && DPIS=("$@") || DPIS=(96 120 144 192)
SCRIPTS="$(cd "$(dirname "$0")/../../scripts" && pwd)"
source "$SCRIPTS/wine-env.sh"
"$SCRIPTS/wine-prefix.sh" || exit 1

source "$(dirname "$0")/dpi-prefix.sh"

failed=()
for dpi in "${DPIS[@]}"; do
  if ! dpi_prefix "$BUILD" "$dpi"; then
    echo "the prefix for $dpi DPI could not be made"
    failed+=("$dpi")
    continue
  fi
  prefix="$DPI_PREFIX"
  echo "==> $dpi DPI (prefix $prefix)"
  width=$((1280 * dpi / 96))
  height=$((1024 * dpi / 96))
  # Wine reads LogPixels as each process starts (measured: a running Wine
  # server needs no restart); the server ends with this X screen's run.
  WINEPREFIX="$prefix" DPI="$dpi" EXE="$EXE" SCRIPTS="$SCRIPTS" HERE="$(cd "$(dirname "$0")" && pwd)" \
    xvfb-run -a -s "-screen 0 ${width}x${height}x24" bash -c '
      source "$SCRIPTS/wine-env.sh"
      source "$HERE/dpi-prefix.sh"
      dpi_set_logpixels "$DPI"
      ZENTROVA_EXPECTED_DPI="$DPI" wine "$EXE" --gtest_color=no
      rc=$?
      wineserver -k 2>/dev/null
      exit $rc'
  rc=$?
  [ $rc -eq 0 ] || failed+=("$dpi")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "dpi_layout_test failed at: ${failed[*]} DPI"
  exit 1
fi
echo "dpi_layout_test passed at ${DPIS[*]} DPI"
