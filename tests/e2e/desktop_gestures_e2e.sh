#!/usr/bin/env bash
# Playing the desktop program with the mouse under Xvfb, heard through SDL's disk audio: a click on a
# string sounds its pitch, a drag across four strings sounds three then the fourth at the lift, and
# the back key (Escape) shows the notice once and quits with status 0 when pressed again.
# Usage: desktop_gestures_e2e.sh PROGRAM RESOURCES PITCHCHECK
set -uo pipefail
program=$1
resources=$2
pitchcheck=$3

work_prefix=gz-gestures-e2e
source "$(dirname "$0")/xvfb_session.sh"

audio="$work/audio.f32"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" \
  "$program" --resources "$resources" --data "$work/data" --window 1136x640 --verbose >"$work/log" 2>&1 &
app_pid=$!

# The disk output is 48 kHz stereo float: 8 bytes a frame, written in real time.
frames_now() { echo $(( $(stat -c %s "$audio" 2>/dev/null || echo 0) / 8 )); }
# Frames [from, from + count) of the output as a mono WAV file.
segment() { sox -t raw -r 48000 -e floating-point -b 32 -c 2 "$audio" -b 16 "$3" trim "$1"s "$2"s remix 1,2; }
# RMS of a WAV file, optionally in a narrow band around a frequency (Hz).
rms_of() {
  if [ -n "${2:-}" ]; then
    sox "$1" -n sinc -t 15 "$(( $2 - 20 ))"-"$(( $2 + 20 ))" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
  else
    sox "$1" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
  fi
}
ratio_above() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { exit !(a > r * (b > 1e-6 ? b : 1e-6)) }'; }
# View y of string i on the unscrolled board: 640 - (743 - xianY[i]) * 2; x 800 is on every right part.
y_of() { local ys=(32 68 103 138 172 206 240 275 309 342 377 411 448 482 516 550 584 618 652 687 721); echo $(( 640 - (743 - ys[$1]) * 2 )); }
hz_of() { awk -v m="$1" 'BEGIN { printf "%d\n", 440 * 2 ^ ((m - 69) / 12) + 0.5 }'; }
midi_of() { local steps=(0 2 4 7 9); echo $(( 38 + 12 * ($1 / 5) + steps[$1 % 5] )); }

# The instrument is on screen after the 3 s opening; let the opening sound die away.
sleep 5.5
kill -0 "$app_pid" 2>/dev/null || fail "the program exited early"
[ -s "$audio" ] || fail "no disk audio output at $audio"
xdotool mousemove 600 600 2>/dev/null || fail "xdotool cannot reach the display"
sleep 0.3

# 1. A click on the right part of string 15 sounds D5 (MIDI 74).
start=$(frames_now)
xdotool mousemove 800 "$(y_of 15)" click 1
sleep 1.2
segment "$start" 48000 "$work/click.wav"
want=$(midi_of 15)
"$pitchcheck" "$work/click.wav" --midi "$want" --max-cents 25 >"$work/pitch.txt" 2>&1 ||
  fail "the click did not sound string 15 (MIDI $want): $(cat "$work/pitch.txt")"
echo "click on string 15: $(cat "$work/pitch.txt")"

# 2. Down on string 15, one move to string 18, lift: 15, 16, 17 sound at the move, 18 at the lift.
sleep 1.5  # the click's note has faded
xdotool mousemove 800 "$(y_of 15)" mousedown 1
sleep 0.4
before=$(frames_now)
xdotool mousemove 800 "$(y_of 18)"
sleep 0.6
at_lift=$(frames_now)
xdotool mouseup 1
sleep 0.6
after=$(frames_now)
segment $(( before - 14400 )) 14400 "$work/quiet.wav"
segment "$before" $(( at_lift - before )) "$work/move.wav"
segment "$at_lift" $(( after - at_lift )) "$work/lift.wav"
for i in 15 16 17; do
  hz=$(hz_of "$(midi_of "$i")")
  q=$(rms_of "$work/quiet.wav" "$hz"); m=$(rms_of "$work/move.wav" "$hz")
  echo "string $i ($hz Hz): band RMS $q before the move, $m after it"
  ratio_above "$m" "$q" 4 || fail "string $i did not sound when the drag left it"
done
hz=$(hz_of "$(midi_of 18)")
m=$(rms_of "$work/move.wav" "$hz"); l=$(rms_of "$work/lift.wav" "$hz")
echo "string 18 ($hz Hz): band RMS $m during the move, $l after the lift"
ratio_above "$l" "$m" 3 || fail "string 18 did not sound at the lift (or sounded before it)"
order=$(grep -o 'yinjieArray\[1[5-8]\]' "$work/log" | tail -4 | tr -d 'yinjieArray[]' | tr '\n' ' ')
[ "$order" = "15 16 17 18 " ] || fail "plucks in the order \"$order\", not 15 16 17 18"

# 3. Escape once: the notice; twice within the window: a clean quit with status 0.
xdotool key Escape
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "one back key quit the program"
grep -q "再次点击返回键退出" "$work/log" || fail "the back key did not show the notice"
xdotool key Escape
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the second back key did not quit within 5 s"
wait "$app_pid"
status=$?
app_pid=""
[ "$status" = 0 ] || fail "the program exited with status $status"
grep -q "quitting by the back key" "$work/log" || fail "no back-key quit line in the log"
grep -q "quitting after" "$work/log" || fail "no clean-quit line in the log"
[ -f "$work/data/UserDefault.xml" ] || fail "settings were not flushed"
echo "PASS"
