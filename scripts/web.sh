#!/usr/bin/env bash
# The browser version: installs what is missing, builds it, and serves, tests or measures it.
#   scripts/web.sh [build]        build the page into build-web/site/ (plain static files)
#   scripts/web.sh serve [ARGS]   build, then serve it (web/serve.py ARGS: --port N, --no-tls ...)
#   scripts/web.sh test [FILTER]  build, then run the browser tests (those whose name holds FILTER) one
#                                 after another, in headless Chromium and Firefox
#   scripts/web.sh ctest [ARGS]   build, then run the browser suites through ctest, side by side
#                                 (ARGS go to ctest; -j defaults to GZ_BROWSER_JOBS, else nproc)
#   scripts/web.sh bench          build, then run the browser and wasm benchmarks
# The resources come from the native build's generators (GZ_HOST_BUILD, default build/); the web
# build goes to GZ_WEB_BUILD_DIR (default build-web/), with the libraries it links built there from
# Debian's source packages on the first run. GZ_JOBS (default nproc) jobs at once.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/deps.sh"
source "$here/scripts/web-deps.sh"
command="${1:-build}"
[ $# -gt 0 ] && shift
case "$command" in
  build | serve | test | ctest | bench) ;;
  *) echo "usage: $0 [build|serve|test|ctest|bench] [args]" >&2; exit 2 ;;
esac

gz_install_deps
gz_install_web_deps
host="${GZ_HOST_BUILD:-$here/build}"
web="${GZ_WEB_BUILD_DIR:-$here/build-web}"
jobs="${GZ_JOBS:-$(nproc)}"
# Debian's emscripten finds its JS modules (acorn) through NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# emscripten's JS run under a node that has fetch() takes the wrong path to load its wasm.
gz_node=(node)
node --no-experimental-fetch -e 0 2>/dev/null && gz_node+=(--no-experimental-fetch)

# The tests compare the page with the desktop program's picture of the board.
host_targets=(--target resources)
case "$command" in test | ctest) host_targets+=(--target guzheng) ;; esac
"$here/scripts/build.sh" --once --jobs "$jobs" "${host_targets[@]}" "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo

gz_web_build_deps "$web/deps" "$jobs"
"$here/scripts/build.sh" --once --emcmake --jobs "$jobs" "$web" -DCMAKE_BUILD_TYPE=Release -DGZ_HOST_BUILD="$host" \
  ${GZ_WEB_CMAKE_ARGS:-}

npm_install() {
  # Only the npm registry's packages the lock file names; no browser download (Debian's Chromium runs).
  (cd "$here/tests/web" && [ node_modules/.package-lock.json -nt package-lock.json ] ||
    PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
}

case "$command" in
  build) echo "The page is in $web/site (static files; see the README to host it)" ;;
  serve) exec /usr/bin/python3 "$here/web/serve.py" "$web/site" --cert-dir "$web/cert" "$@" ;;
  test)
    npm_install
    GZ_WEB_SITE="$web/site" GZ_HOST_BUILD="$host" exec "${gz_node[@]}" "$here/tests/web/run.js" "$@" ;;
  ctest)
    npm_install
    # The suites that measure timing run alone whatever -j says (RUN_SERIAL); each suite's own time
    # is in ctest's output.
    exec ctest --test-dir "$web" -L browser --output-on-failure -j"${GZ_BROWSER_JOBS:-$(nproc)}" "$@" ;;
  bench)
    npm_install
    # The mixer without wasm SIMD, for comparison: its own build folder, that program only.
    [ -f "$web-scalar/CMakeCache.txt" ] || { mkdir -p "$web-scalar" && ln -sfn "$web/deps" "$web-scalar/deps"; }
    cmake --build "$web" -j"$jobs" --target audio_mix_count
    "$here/scripts/build.sh" --once --emcmake --jobs "$jobs" --target audio_mix_count "$web-scalar" \
      -DCMAKE_BUILD_TYPE=Release -DGZ_HOST_BUILD="$host" -DGZ_WEB_SIMD=OFF
    cmake --build "$host" -j"$jobs" --target audio_mix_count
    GZ_WEB_BUILD="$web" GZ_HOST_BUILD="$host" exec "${gz_node[@]}" "$here/bench/web/run.js" "$@" ;;
esac
