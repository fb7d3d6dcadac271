#!/usr/bin/env bash
# Builds everything (installing missing Debian packages) and runs the whole test suite with ctest.
# Extra arguments are passed to ctest (for example -R Audio).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/deps.sh"
gz_install_deps
build="${GZ_BUILD_DIR:-$here/build}"
# Leaks kept on purpose by libraries outside the project (JVM, D-Bus, GL) are suppressed, each with why.
export LSAN_OPTIONS="suppressions=$here/scripts/sanitizer.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGZ_BUILD_TESTS=ON ${GZ_CMAKE_ARGS:-}
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
