# Sourced: dpi_prefix BUILD_DIR DPI makes (once) and names in $DPI_PREFIX a
# Wine prefix of its own for that display DPI, BUILD_DIR/tests/dpi-prefixes/<dpi>:
# a copy of the build tree's prefix (which stays at 96). The DPI itself is set
# by dpi_set_logpixels inside the run, as Wine reads it as each process starts.
# The tests that use these prefixes never run at the same time (CTest's
# RESOURCE_LOCK dpi_prefixes): one Wine server per prefix.
dpi_prefix() {
  local build="$1" dpi="$2"
  [ -n "$build" ] && [ -n "$dpi" ] || return 1
  DPI_PREFIX="$build/tests/dpi-prefixes/$dpi"
  if [ ! -f "$DPI_PREFIX/.zentrova-dpi-copy" ]; then
    rm -rf "$build/tests/dpi-prefixes/$dpi"
    mkdir -p "$DPI_PREFIX"
    cp -a "$WINEPREFIX/." "$DPI_PREFIX/" || return 1
    touch "$DPI_PREFIX/.zentrova-dpi-copy"
  fi
}

# Inside the run's X server and with WINEPREFIX set to the DPI's prefix.
dpi_set_logpixels() {
  wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
