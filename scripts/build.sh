#!/usr/bin/env bash
# Configures a build folder of this repository and builds in it: the step the other scripts share.
#   scripts/build.sh [--once] [--emcmake] [--jobs N] [--target T]... BUILD_DIR [CMAKE_ARGS...]
# CMAKE_ARGS go to the configure, whose output is left out. --once: a folder already configured is
# only built. --emcmake: configured through emscripten's emcmake. --jobs: N at once (default nproc).
# --target (repeatable): what to build (default everything). The environment (CC, CXX) goes to cmake.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
once=0
configure=(cmake)
jobs=$(nproc)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --once) once=1 ;;
    --emcmake) configure=(emcmake cmake) ;;
    --jobs) jobs=$2; shift ;;
    --target) targets+=("$2"); shift ;;
    *) break ;;
  esac
  shift
done
if [ $# -lt 1 ]; then
  echo "usage: $0 [--once] [--emcmake] [--jobs N] [--target T]... BUILD_DIR [CMAKE_ARGS...]" >&2
  exit 2
fi
build=$1
shift
if [ "$once" -eq 0 ] || [ ! -f "$build/CMakeCache.txt" ]; then
  "${configure[@]}" -S "$here" -B "$build" "$@" >/dev/null
fi
cmake --build "$build" -j"$jobs" ${targets[@]+--target "${targets[@]}"}
