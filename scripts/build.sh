#!/usr/bin/env bash
# Configures and builds both trees: the native Linux one (simulator, sanitizer
# and fuzz tests) in $B/native, then the Windows one (MinGW-w64) in $B/.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
# Another tree can be used (for parallel work): ZENTROVA_BUILD_DIR=build-x
B="${ZENTROVA_BUILD_DIR:-build}"

echo "==> Building the native parts ($B/native)"
cmake -S native -B $B/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build $B/native

SIM="$ROOT/$B/native/simulator/zentrova-switch-sim"
echo "==> Building the Windows program ($B/)"
cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
      -DZENTROVA_SWITCH_SIM="$SIM" >/dev/null
cmake --build "$B"
echo "==> Making the MSI ($B/)"
cmake --build "$B" --target msi
