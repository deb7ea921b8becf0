#!/usr/bin/env bash
# Makes the Wine prefix of the build tree once (about 10 s), then does nothing.
#   wine-prefix.sh --ready   only tells (exit code) whether the prefix is made
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
# The marker's number goes up whenever what the prefix needs changes.
READY="$WINEPREFIX/.zentrova-ready-3"
if [ "${1:-}" = --ready ]; then
  [ -f "$READY" ]
  exit
fi
if [ ! -f "$READY" ]; then
  echo "==> Creating the Wine prefix in $WINEPREFIX (once)"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  # Without a window manager winex11 waits ~2 s whenever a window hides.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # The dialogs' font is not on Linux; the proportional IPA Gothic comes closest.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d 'IPAPGothic' /f >/dev/null 2>&1
  # The caption buttons' glyphs come from Wine's Marlett (package fonts-wine).
  # Debian's Wine 8.0 does not load it from where that package puts it
  # (/usr/share/wine/fonts), so the prefix gets a copy in its Fonts folder.
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  wineserver -w
  touch "$READY"
fi
