#!/usr/bin/env bash
# Click to sound as a user meets it: the desktop program under Xvfb with SDL's disk audio (256-frame
# buffers), clicks on string 16 by xdotool, each timed from the audio file's length at the click to the
# first millisecond whose RMS exceeds 1e-3. Prints each latency (ms) and the median.
# Usage: click_to_sound.sh PROGRAM RESOURCES [CLICKS]
set -uo pipefail
program=$1
resources=$2
clicks=${3:-12}

work_prefix=gz-click-latency
source "$(dirname "$0")/../../tests/e2e/xvfb_session.sh"

audio="$work/audio.f32"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" \
  "$program" --resources "$resources" --data "$work/data" --window 1136x640 >"$work/log" 2>&1 &
app_pid=$!

frames_now() { echo $(( $(stat -c %s "$audio" 2>/dev/null || echo 0) / 8 )); }
y=$(( 640 - (743 - 584) * 2 ))  # string 16 on the unscrolled board

sleep 5.5  # past the opening and its sound
kill -0 "$app_pid" 2>/dev/null || fail "the program exited early"
xdotool mousemove 800 "$y" 2>/dev/null || fail "xdotool cannot reach the display"
sleep 0.5
: >"$work/clicks"
for _ in $(seq "$clicks"); do
  echo "$(frames_now)" >>"$work/clicks"
  xdotool click 1
  sleep 6  # the pluck has rung out: the next one starts from silence
done
sleep 0.3
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""

# First 48-frame window with RMS above 1e-3 after each click's frame, in ms.
python3 - "$audio" "$work/clicks" <<'PY'
import array, math, sys
data = array.array('f')
with open(sys.argv[1], 'rb') as f:
    data.frombytes(f.read())
starts = [int(line) for line in open(sys.argv[2])]
out = []
for s in starts:
    n, hit = s, None
    while 2 * (n + 48) <= len(data) and n < s + 48000:
        total = sum(data[2 * i] ** 2 + data[2 * i + 1] ** 2 for i in range(n, n + 48)) / 96
        if math.sqrt(total) > 1e-3:
            hit = n
            break
        n += 48
    out.append((hit - s) / 48.0 if hit is not None else float('nan'))
print("latencies_ms " + " ".join("%.0f" % v for v in out))
good = sorted(v for v in out if v == v)
print("median_ms %.1f" % good[len(good) // 2] if good else "median_ms nan")
PY
