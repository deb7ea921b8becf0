#!/usr/bin/env bash
# Checks that every C++ file follows .clang-format (clang-format takes the
# nearest one, so the simulator keeps its own dialect). Names each file that
# does not, and exits 1; changes nothing.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

if ! command -v clang-format >/dev/null; then
  echo "ERROR: clang-format is not installed (scripts/deps.sh installs it)." >&2
  exit 1
fi

# The tracked files in a checkout; otherwise (an unpacked source tree) every
# source file outside the build trees.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . \( -path ./build -o -path './build-*' -o -name .git \) -prune -o \
                            -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
# A tracked file deleted in the working tree is not checked.
present=()
for f in "${files[@]}"; do
  [ -f "$f" ] && present+=("$f")
done
files=("${present[@]}")
if [ ${#files[@]} -eq 0 ]; then
  echo "ERROR: no C++ files found under $ROOT." >&2
  exit 1
fi

# One run over all files (one process per file takes some 40 s here, one in
# all under 2 s); each difference is reported as FILE:LINE:COL: error: ...
rc=0
out="$(clang-format --dry-run --Werror "${files[@]}" 2>&1)" || rc=$?
mapfile -t bad < <(printf '%s\n' "$out" |
  sed -n -E 's/^(.*):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ "$rc" -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
  # Not a formatting difference (a missing file, a broken style file):
  # show what clang-format said.
  echo "ERROR: clang-format failed (exit $rc):" >&2
  printf '%s\n' "$out" | head -20 >&2
  exit 1
fi
if [ ${#bad[@]} -gt 0 ]; then
  echo "ERROR: ${#bad[@]} C++ file(s) do not follow .clang-format:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "       Format each with: clang-format -i FILE" >&2
  echo "       (all of them: clang-format -i ${bad[*]})" >&2
  exit 1
fi
echo "    ${#files[@]} C++ files follow .clang-format"
