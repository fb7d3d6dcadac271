#!/usr/bin/env bash
# Builds the libraries the web build links (TinyXML-2, SQLite, mpg123, LAME, libsndfile) for wasm from
# Debian's source packages, fetched at build time into <deps>/src and installed into <deps>/prefix.
# Sourced by scripts/web.sh. Each library is built once: a stamp per library makes later runs instant.
set -euo pipefail

# The Debian source packages, fetched with apt-get source (a deb-src entry is added when none exists).
GZ_WEB_SOURCE_PACKAGES=(tinyxml2 sqlite3 mpg123 lame libsndfile)

gz_web_add_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  echo "Adding a deb-src entry for Debian's source packages"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suite" "$suite" | $sudo tee /etc/apt/sources.list.d/gz-deb-src.sources >/dev/null
  $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
}

# gz_web_fetch_source <package> <srcdir>: the unpacked source tree of a Debian source package
# (Debian's patches applied), printed on stdout.
gz_web_fetch_source() {
  local pkg=$1 srcdir=$2
  local tree
  tree=$(find "$srcdir" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -1)
  if [ -z "$tree" ]; then
    (cd "$srcdir" && apt-get source -qq --download-only "$pkg" >&2 || true)
    local dsc
    dsc=$(find "$srcdir" -maxdepth 1 -name "${pkg}_*.dsc" | sort | tail -1)
    [ -n "$dsc" ] || { echo "apt-get source $pkg fetched nothing" >&2; return 1; }
    # --no-check: a detached upstream signature the archive lists may be missing; apt has
    # already verified every file against the signed Sources index.
    (cd "$srcdir" && dpkg-source -q -x --no-check "$(basename "$dsc")" >&2)
    tree=$(find "$srcdir" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -1)
  fi
  echo "$tree"
}

gz_web_build_deps() {
  local deps=$1 jobs=$2
  local src="$deps/src" prefix="$deps/prefix" work="$deps/work"
  mkdir -p "$src" "$prefix/include" "$prefix/lib" "$work"
  # Every object shares the wasm memory between threads: the libraries are built with -pthread too.
  local flags="-O2 -pthread"
  if [ "$(cat "$deps/flags" 2>/dev/null)" != "$flags" ]; then
    rm -rf "$prefix" "$work" "$deps"/*.done
    mkdir -p "$prefix/include" "$prefix/lib" "$work"
    echo "$flags" >"$deps/flags"
  fi
  local need=0
  for pkg in "${GZ_WEB_SOURCE_PACKAGES[@]}"; do [ -f "$deps/$pkg.done" ] || need=1; done
  [ $need -eq 0 ] && return 0
  gz_web_add_deb_src
  # Debian's patches leave autotools inputs newer than their outputs: the shipped configure scripts
  # are used as they are, never regenerated.
  local noregen=(ACLOCAL=true AUTOCONF=true AUTOMAKE=true AUTOHEADER=true)
  local tree

  if [ ! -f "$deps/tinyxml2.done" ]; then
    echo "Building TinyXML-2 for wasm"
    tree=$(gz_web_fetch_source tinyxml2 "$src")
    emcc $flags -c "$tree/tinyxml2.cpp" -o "$work/tinyxml2.o"
    emar rcs "$prefix/lib/libtinyxml2.a" "$work/tinyxml2.o"
    cp "$tree/tinyxml2.h" "$prefix/include/"
    touch "$deps/tinyxml2.done"
  fi

  if [ ! -f "$deps/sqlite3.done" ]; then
    echo "Building SQLite (amalgamation) for wasm"
    tree=$(gz_web_fetch_source sqlite3 "$src")
    rm -rf "$work/sqlite3" && mkdir -p "$work/sqlite3"
    # The amalgamation is made by the source tree's own native build (it needs tclsh).
    (cd "$work/sqlite3" && "$tree/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
    emcc $flags -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
      -c "$work/sqlite3/sqlite3.c" -o "$work/sqlite3/sqlite3.o"
    emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3/sqlite3.o"
    cp "$work/sqlite3/sqlite3.h" "$prefix/include/"
    touch "$deps/sqlite3.done"
  fi

  if [ ! -f "$deps/mpg123.done" ]; then
    echo "Building mpg123 for wasm"
    tree=$(gz_web_fetch_source mpg123 "$src")
    rm -rf "$work/mpg123" && mkdir -p "$work/mpg123"
    (cd "$work/mpg123" && CFLAGS="$flags" emconfigure "$tree/configure" --host=i686-pc-linux-gnu \
        --prefix="$prefix" --with-cpu=generic_fpu --disable-shared --enable-static --enable-modules=no \
        --with-audio=dummy --with-default-audio=dummy --disable-network --disable-ipv6 >/dev/null &&
      emmake make -s -j"$jobs" "${noregen[@]}" >/dev/null && emmake make -s install "${noregen[@]}" >/dev/null)
    touch "$deps/mpg123.done"
  fi

  if [ ! -f "$deps/lame.done" ]; then
    echo "Building LAME for wasm"
    tree=$(gz_web_fetch_source lame "$src")
    rm -rf "$work/lame" && mkdir -p "$work/lame"
    (cd "$work/lame" && CFLAGS="$flags" emconfigure "$tree/configure" --host=i686-pc-linux-gnu \
        --prefix="$prefix" --disable-shared --enable-static --disable-frontend --disable-gtktest \
        --disable-decoder >/dev/null &&
      emmake make -s -j"$jobs" "${noregen[@]}" >/dev/null && emmake make -s install "${noregen[@]}" >/dev/null)
    touch "$deps/lame.done"
  fi

  if [ ! -f "$deps/libsndfile.done" ]; then
    echo "Building libsndfile for wasm"
    tree=$(gz_web_fetch_source libsndfile "$src")
    rm -rf "$work/libsndfile"
    emcmake cmake -S "$tree" -B "$work/libsndfile" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$flags" -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
      -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=ON \
      -DMPG123_INCLUDE_DIR="$prefix/include" -DMPG123_LIBRARY="$prefix/lib/libmpg123.a" \
      -DMP3LAME_INCLUDE_DIR="$prefix/include" -DMP3LAME_LIBRARY="$prefix/lib/libmp3lame.a" >/dev/null
    grep -q "HAVE_MPEG 1" "$work/libsndfile/src/config.h" ||
      { echo "libsndfile was configured without MP3 support" >&2; return 1; }
    cmake --build "$work/libsndfile" -j"$jobs" >/dev/null
    cmake --install "$work/libsndfile" >/dev/null
    touch "$deps/libsndfile.done"
  fi
}
