#!/usr/bin/env bash
# The repository's C++ in its .clang-format style: `scripts/format.sh` rewrites the files,
# `scripts/format.sh --check` (CI) changes nothing and fails naming every file that differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
gz_install_missing clang-format
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!fuzz/corpus/*' ':!fuzz/regressions/*')
if [ "${1:-}" = "--check" ]; then
  # clang-format names each file and line that differs; list the files once.
  bad=$(printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" clang-format --dry-run 2>&1 |
    grep -oE '^[^:]+\.(cpp|h):' | tr -d : | sort -u || true)
  if [ -n "$bad" ]; then
    printf 'not in the .clang-format style (run scripts/format.sh):\n%s\n' "$bad" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files in style"
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" clang-format -i
fi
