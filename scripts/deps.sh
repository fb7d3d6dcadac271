#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need, only those missing.
# Sourced by run.sh (the app's packages) and test.sh (all); uses sudo when not root.
set -euo pipefail

# The program and its resource generators.
GZ_APP_PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libasound2-dev libwayland-dev
  libsndfile1-dev libtinyxml2-dev libsqlite3-dev libfontconfig-dev libpng-dev
  libcairo2-dev libpango1.0-dev
  fonts-arphic-ukai fonts-wqy-microhei
)

# The tests, benchmarks and fuzz targets (GZ_BUILD_TESTS): GoogleTest, Google Benchmark, the JVM of
# the JNI tests, the end-to-end tests' X server and signal tools, the score validator, libFuzzer.
GZ_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libsoxr-dev libopenal-dev sqlite3
  openjdk-17-jdk-headless
  libxml2-utils libxml2-dev xvfb xauth xdotool imagemagick sox
  clang libclang-rt-14-dev
)
GZ_PACKAGES=("${GZ_APP_PACKAGES[@]}" "${GZ_TEST_PACKAGES[@]}")

# The arm64 cross build (scripts/arm64.sh): Debian's cross compiler, user-mode qemu, and the arm64
# libraries of multiarch, which install beside the amd64 ones (at the same versions).
GZ_ARM64_PACKAGES=(
  g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libsdl2-image-dev:arm64 libsdl2-ttf-dev:arm64 libasound2-dev:arm64 libwayland-dev:arm64
  libsndfile1-dev:arm64 libsoxr-dev:arm64 libtinyxml2-dev:arm64 libsqlite3-dev:arm64 libfontconfig-dev:arm64
  libpng-dev:arm64 libcairo2-dev:arm64 libpango1.0-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
)

# The browser build (scripts/web.sh): Debian's emscripten, headless Chromium, Firefox ESR and WebKitGTK's
# MiniBrowser (through webkit2gtk-driver) for the tests (Firefox and WebKit under Xvfb with PulseAudio's
# null sink as their sound card), fonttools to cut the fonts down, brotli to precompress the page,
# stb_image for pictures, and what building Debian's sources for wasm needs.
GZ_WEB_PACKAGES=(
  emscripten chromium-headless-shell firefox-esr webkit2gtk-driver pulseaudio xvfb python3-fonttools python3-brotli
  libstb-dev dpkg-dev tcl openssl
)

gz_install_deps() { gz_install_missing "${GZ_PACKAGES[@]}"; }
gz_install_app_deps() { gz_install_missing "${GZ_APP_PACKAGES[@]}"; }

gz_install_arm64_deps() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "Adding the arm64 architecture to dpkg"
    $sudo dpkg --add-architecture arm64
  fi
  gz_install_missing "${GZ_ARM64_PACKAGES[@]}"
}

# Node and npm from Debian unless some node is installed already (a node of another origin
# brings its own npm, and Debian's npm would conflict with it).
gz_install_web_deps() {
  local extra=()
  command -v node >/dev/null || extra+=(nodejs)
  command -v npm >/dev/null || extra+=(npm)
  gz_install_missing "${GZ_WEB_PACKAGES[@]}" "${extra[@]}"
}

# Installs those of the named packages that are not installed yet, waiting for another apt to finish.
gz_install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
}
