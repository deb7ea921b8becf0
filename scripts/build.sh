#!/usr/bin/env bash
# Configures and builds both trees: the native Linux one (simulator, sanitizer
# and fuzz tests) in build/native, then the Windows one (MinGW-w64) in build/.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

echo "==> Building the native parts (build/native)"
cmake -S native -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/native

SIM="$ROOT/build/native/simulator/zentrova-switch-sim"
echo "==> Building the Windows program (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
      -DZENTROVA_SWITCH_SIM="$SIM" >/dev/null
cmake --build build
