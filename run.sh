#!/usr/bin/env bash
# Builds everything the app needs (installing missing Debian packages) and runs the desktop program.
# Arguments are passed on to the program; see ./run.sh --help.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/deps.sh"
gz_install_app_deps
build="$here/build"
# A fresh build folder is configured without the tests (no GoogleTest or Google Benchmark needed);
# one that ./test.sh configured keeps them.
tests=()
[ -f "$build/CMakeCache.txt" ] || tests=(-DGZ_BUILD_TESTS=OFF)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target guzheng
exec "$build/desktop/guzheng" "$@"
