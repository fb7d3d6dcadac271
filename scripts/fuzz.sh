#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer binaries (clang, ASan + UBSan) in build-fuzz/ and runs each
# from a fixed seed for SECONDS (default 3, as CI does). By hand, longer: scripts/fuzz.sh 600
# GZ_CMAKE_ARGS go to the fuzz build's configure (CI gives -DGZ_WERROR=ON).
# Crash inputs are left in build-fuzz/fuzz/work/<target>-crash-*; keep them in fuzz/regressions/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
gz_install_deps
seconds=${1:-3}
main=${GZ_BUILD_DIR:-$root/build}
build=${GZ_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${GZ_JOBS:-$(nproc)}

# The touch target plays on the normal build's generated resources.
"$root/scripts/build.sh" --jobs "$jobs" --target resources "$main" -DCMAKE_BUILD_TYPE=RelWithDebInfo
CC=clang CXX=clang++ "$root/scripts/build.sh" --jobs "$jobs" --target fuzz_all "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGZ_FUZZ=ON -DGZ_BUILD_BENCH=OFF -DGZ_FUZZ_SECONDS="$seconds" -DGZ_FUZZ_RESOURCES="$main/Resources" ${GZ_CMAKE_ARGS:-}
ctest --test-dir "$build" -L fuzz --output-on-failure -j"$jobs"
