#!/usr/bin/env bash
# Cross-builds the engine, the instrument (JNI library included), the desktop program and the tests
# for arm64 and runs the tests under qemu-aarch64, the end-to-end and JVM tests aside.
#
# Installs what is missing (cross compiler, qemu-user, the :arm64 libraries). The resources are
# drawn and synthesized by the native build's generators: GZ_HOST_BUILD (default build/) is
# configured and its generators built first when needed. The cross build goes to GZ_ARM64_BUILD_DIR
# (default build-arm64/), GZ_JOBS (default nproc) jobs at once. Extra arguments go to ctest (-R Audio).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/deps.sh"
gz_install_deps
gz_install_arm64_deps

host="${GZ_HOST_BUILD:-$here/build}"
cross="${GZ_ARM64_BUILD_DIR:-$here/build-arm64}"
jobs="${GZ_JOBS:-$(nproc)}"

"$here/scripts/build.sh" --once --jobs "$jobs" --target gz_generators "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo

"$here/scripts/build.sh" --jobs "$jobs" "$cross" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGZ_HOST_BUILD="$host" -DGZ_BUILD_BENCH=OFF ${GZ_CMAKE_ARGS:-}
cd "$cross"
ctest --output-on-failure -j"$jobs" -LE "e2e|jvm" "$@"
