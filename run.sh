#!/usr/bin/env bash
# Builds everything the app needs (installing missing Debian packages) and runs the desktop program.
# Arguments are passed on to the program; see ./run.sh --help.
# ./run.sh --web [--port N]: builds the browser version instead and serves it (scripts/web.sh serve).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--web" ]; then
  shift
  exec "$here/scripts/web.sh" serve "$@"
fi
source "$here/scripts/deps.sh"
gz_install_app_deps
build="$here/build"
# A fresh build folder is configured without the tests (no GoogleTest or Google Benchmark needed);
# one that ./test.sh configured keeps them.
tests=()
[ -f "$build/CMakeCache.txt" ] || tests=(-DGZ_BUILD_TESTS=OFF)
# The build says what it builds (on stderr) and nothing when it is up to date, so that the program's
# own output (./run.sh --help) comes alone.
set +e
"$here/scripts/build.sh" --target guzheng "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" 2>&1 |
  { grep -v -E '^\[ *[0-9]+%\] Built target ' >&2; true; }
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || exit "$status"
exec "$build/desktop/guzheng" "$@"
