# Sourced by the scripts that run Windows programs under Wine.
# Japanese ANSI code page (932), quiet Wine, one prefix per build tree.
ZENTROVA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$ZENTROVA_ROOT/${ZENTROVA_BUILD_DIR:-build}/wineprefix}"
export WINEARCH=win64
# No Mono/Gecko prompts when the prefix is made.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
