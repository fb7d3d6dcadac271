#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need, only those missing.
# Sourced by run.sh and test.sh; uses sudo when not root.
set -euo pipefail

GZ_PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libsndfile1-dev libsoxr-dev libtinyxml2-dev libsqlite3-dev sqlite3 libfontconfig-dev libpng-dev
  libcairo2-dev libpango1.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  fonts-arphic-ukai fonts-wqy-microhei
  libxml2-utils libxml2-dev xvfb xauth xdotool imagemagick sox
  clang libclang-rt-14-dev
)

gz_install_deps() {
  local missing=()
  for p in "${GZ_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
