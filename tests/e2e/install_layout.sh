#!/usr/bin/env bash
# The program as installed: `cmake --install` into a fresh prefix puts the program, its resources,
# the menu entry and the icons in place, and the installed program finds its resources from its own
# location (not the build tree's); run from the build tree it finds the build's resources.
# Usage: install_layout.sh CMAKE BUILD_DIR BUILT_PROGRAM
set -uo pipefail
cmake=$1
build=$2
built=$3
work=$(mktemp -d /tmp/gz-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
prefix="$work/usr"

"$cmake" --install "$build" --prefix "$prefix" >"$work/out" 2>&1 || fail "cmake --install failed: $(tail -5 "$work/out")"
for file in bin/guzheng share/applications/guzheng.desktop share/icons/hicolor/48x48/apps/guzheng.png \
  share/icons/hicolor/256x256/apps/guzheng.png share/guzheng/zh-Hans.lproj/zither.sqlite \
  share/guzheng/zh-Hans.lproj/ch_kaisu.ttf; do
  [ -s "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/guzheng" ] || fail "the installed program is not executable"
for line in "Exec=guzheng" "Icon=guzheng" "Type=Application"; do
  grep -qx "$line" "$prefix/share/applications/guzheng.desktop" || fail "the menu entry lacks $line"
done
for size in 48 256; do
  # a PNG's width and height: big-endian words at bytes 16 and 20
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/guzheng.png" | xargs)" = \
    "$size $size" ] || fail "the ${size}x${size} icon is not $size pixels square"
done
installed=$(cd "$build/Resources" && find . -type f | sort)
[ "$installed" = "$(cd "$prefix/share/guzheng" && find . -type f | sort)" ] ||
  fail "share/guzheng does not hold the build's resources file for file"
grep -qF "$(cd "$build" && pwd)/Resources" "$prefix/bin/guzheng" && fail "the build tree's resource path is compiled in"

# Run from elsewhere with no --resources: the installed resources are found beside the program.
cd "$work"
"$prefix/bin/guzheng" --headless --frames 60 --data "$work/data" --verbose >"$work/out" 2>&1 ||
  fail "the installed program failed: $(tail -5 "$work/out")"
grep -q "quitting after 60 frames" "$work/out" || fail "the installed program did not run its 60 frames"
grep -q "not found" "$work/out" && fail "the installed program misses resources: $(grep "not found" "$work/out")"
mv "$prefix/share/guzheng" "$prefix/share/elsewhere"
"$prefix/bin/guzheng" --headless --frames 3 --data "$work/data" >"$work/out" 2>&1
[ $? = 1 ] || fail "without share/guzheng the installed program must refuse to start"
grep -qF "$prefix/share/guzheng" "$work/out" || fail "the refusal does not name $prefix/share/guzheng: $(cat "$work/out")"

# From the build tree, with no --resources, the build's own resources.
"$built" --headless --frames 3 --data "$work/data" >"$work/out" 2>&1 ||
  fail "the program in the build tree did not find the build's resources: $(tail -5 "$work/out")"
echo "installed into $prefix and ran from there: program, $(echo "$installed" | wc -l) resource files, menu entry, icons"
