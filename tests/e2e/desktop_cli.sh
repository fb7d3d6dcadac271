#!/usr/bin/env bash
# The desktop program's command line without a display: usage and exit status for bad options, a
# headless run of a few frames, an unusable resources folder refused by name, and the no-display hint.
# Usage: desktop_cli.sh PROGRAM RESOURCES
set -uo pipefail
program=$1
resources=$2
work=$(mktemp -d /tmp/gz-cli-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy

"$program" --bogus >"$work/out" 2>&1
[ $? = 2 ] || fail "an unknown option must exit with 2"
grep -q -- "--bogus" "$work/out" && grep -q "Usage:" "$work/out" || fail "no usage for an unknown option"

"$program" --help >"$work/out" 2>&1 || fail "--help must succeed"
grep -q -- "--headless" "$work/out" || fail "--help does not list --headless"
grep -q -- "--record-source mix|mic" "$work/out" || fail "--help does not list --record-source"
for option in --keep-aspect --verbose --log "Page Up" wheel; do
  grep -q -- "$option" "$work/out" || fail "--help does not mention $option"
done

"$program" --record-source speaker >"$work/out" 2>&1
[ $? = 2 ] || fail "an unknown record source must exit with 2"
grep -q "speaker" "$work/out" || fail "the unknown record source is not named"

"$program" --headless --frames 30 --resources "$resources" --data "$work/data" --verbose >"$work/out" 2>&1 ||
  fail "a headless run failed: $(tail -5 "$work/out")"
grep -q "quitting after 30 frames" "$work/out" || fail "the headless run did not run 30 frames"
grep -q "\[main\] zither_app_init" "$work/out" || fail "--verbose does not print the steps"

# By default only warnings and errors reach the terminal; --log FILE and GZ_LOG=all get every line.
"$program" --headless --frames 3 --resources "$resources" --data "$work/data" --log "$work/all.log" \
  >"$work/out" 2>&1 || fail "a quiet run failed: $(tail -5 "$work/out")"
grep -q "quitting after" "$work/out" && fail "the default run prints step lines: $(head -3 "$work/out")"
grep -q "quitting after 3 frames" "$work/all.log" || fail "--log FILE lacks the step lines"
grep -q "\[main\] zither_app_init" "$work/all.log" || fail "--log FILE lacks the start-up lines"
GZ_LOG=all "$program" --headless --frames 3 --resources "$resources" --data "$work/data" >"$work/out" 2>&1
grep -q "quitting after 3 frames" "$work/out" || fail "GZ_LOG=all does not print the step lines"

# A folder without the instrument's files is refused with one message naming it and what to do;
# a folder lacking a few other files still plays.
mkdir -p "$work/empty"
for folder in "$work/no-such-folder" "$work/empty"; do
  "$program" --headless --frames 3 --resources "$folder" --data "$work/data" >"$work/out" 2>&1
  [ $? = 1 ] || fail "an unusable resources folder must exit with 1"
  grep -q "$folder" "$work/out" && grep -q "./run.sh" "$work/out" && grep -q "build/Resources" "$work/out" ||
    fail "the unusable resources folder is not named with what to do: $(cat "$work/out")"
  [ "$(wc -l <"$work/out")" -le 3 ] || fail "a refused resources folder logs more than its message"
done
cp -rs "$(cd "$resources" && pwd)" "$work/partial"  # links: a copy without the copying
rm -f "$work/partial/Pic_Res/iPhone/zither/spark_ipad.png" "$work/partial/zh-Hans.lproj/ch_kaisu.ttf"
"$program" --headless --frames 3 --resources "$work/partial" --data "$work/data" >"$work/out" 2>&1 ||
  fail "a few missing files must not stop the program"
grep -q "ch_kaisu.ttf" "$work/out" || fail "a missing ch_kaisu.ttf is not reported"

touch "$work/file"
"$program" --headless --frames 1 --data "$work/file/sub" >"$work/out" 2>&1 && fail "an unusable data folder must fail"
grep -q "file/sub" "$work/out" || fail "the unusable data folder is not named"

"$program" --resources "$resources" --data "$work/data" >"$work/out" 2>&1 && fail "no display must fail"
grep -q -- "--headless" "$work/out" && grep -q "xvfb-run" "$work/out" || fail "no hint on how to run without a display"

# The libraries' own lines stay off the terminal unless --verbose, so ours come first: Wayland's
# complaint about XDG_RUNTIME_DIR when SDL looks for a display, ALSA's when it finds no sound card.
env -u XDG_RUNTIME_DIR "$program" --resources "$resources" --data "$work/data" >"$work/out" 2>&1
head -1 "$work/out" | grep -q "no display to open a window on" || fail "our message is not the first line: $(head -3 "$work/out")"
grep -q "XDG_RUNTIME_DIR" "$work/out" && fail "a library's line reached the terminal: $(head -3 "$work/out")"
env -u XDG_RUNTIME_DIR "$program" --resources "$resources" --data "$work/data" --verbose >"$work/out" 2>&1
if grep -q "XDG_RUNTIME_DIR" "$work/out"; then
  grep -q "^\[wayland\] .*XDG_RUNTIME_DIR" "$work/out" || fail "--verbose shows the library's line untagged: $(head -3 "$work/out")"
fi
SDL_AUDIODRIVER=alsa ALSA_CARD=gz-no-such-card "$program" --headless --frames 3 --resources "$resources" \
  --data "$work/data" --log "$work/alsa.log" >"$work/out" 2>&1 || fail "a run without a sound card failed"
grep -q "ALSA lib" "$work/out" && fail "ALSA's lines reached the terminal: $(grep -m2 "ALSA lib" "$work/out")"
grep -q "^ALSA lib" "$work/alsa.log" && fail "ALSA's lines bypass the log"
echo "PASS"
