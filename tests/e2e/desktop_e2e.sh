#!/usr/bin/env bash
# End-to-end run of the desktop program under Xvfb with SDL's disk audio driver: the opening sound
# is heard, the opening picture and then the board are on screen, and closing the window quits cleanly.
# Usage: desktop_e2e.sh PROGRAM RESOURCES PALETTE
set -uo pipefail
program=$1
resources=$2
palette=$3

work_prefix=gz-e2e
source "$(dirname "$0")/xvfb_session.sh"
shots=${GZ_E2E_SHOTS:-$work}  # set GZ_E2E_SHOTS to keep the screenshots somewhere
mkdir -p "$shots"

audio="$work/audio.f32"
start=$(date +%s.%N)
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" \
  "$program" --resources "$resources" --data "$work/data" --window 1136x640 --verbose >"$work/log" 2>&1 &
app_pid=$!
# Sleeps until $1 seconds after the program started.
wait_until() {
  local t
  t=$(awk -v now="$(date +%s.%N)" -v s="$start" -v at="$1" 'BEGIN { d = at - (now - s); printf "%.3f", (d > 0 ? d : 0) }')
  sleep "$t"
}

# Mean colour of a region of a picture, as "r g b" in 0..255.
mean_rgb() {
  convert "$1" -crop "$2" +repage -resize '1x1!' -depth 8 txt:- | tail -1 |
    sed -E 's/.*\(([0-9.]+),([0-9.]+),([0-9.]+).*/\1 \2 \3/' | awk '{printf "%d %d %d\n", $1, $2, $3}'
}
colour_distance() { echo "$1 $2" | awk '{d=($1-$4)^2+($2-$5)^2+($3-$6)^2; printf "%d\n", sqrt(d)}'; }
shoot() { import -window root "$1" 2>/dev/null || fail "screenshot failed"; }
spread() { convert "$1" -colorspace gray -format '%[fx:standard_deviation*255]' info: | awk '{printf "%d\n", $1}'; }

# 1. The opening sound: the first 1.5 s of the device output carry the phrase (not silence).
wait_until 1.6
kill -0 "$app_pid" 2>/dev/null || fail "the program exited early"
[ -s "$audio" ] || fail "no disk audio output at $audio"
rms=$(sox -t raw -r 48000 -e floating-point -b 32 -c 2 "$audio" -n trim 0 1.5 stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
echo "opening sound: RMS amplitude $rms over the first 1.5 s"
awk -v r="${rms:-0}" 'BEGIN { exit !(r > 0.005) }' || fail "the opening sound is silent (RMS $rms)"

# 2. The opening picture: its background has faded in by 2.4 s of the scene; the hand-over is at 3 s.
opening_ok=0
for t in 2.5 2.7 2.9; do
  wait_until "$t"
  shoot "$shots/opening-$t.png"
  if [ "$(spread "$shots/opening-$t.png")" -gt 4 ]; then
    want=$(mean_rgb "$(find "$resources" -name hbg_iphone-hd.png | head -1)" 1136x640+0+0)
    got=$(mean_rgb "$shots/opening-$t.png" 1136x640+0+0)
    d=$(colour_distance "$want" "$got")
    echo "opening at ${t}s: mean colour $got, background picture $want, distance $d"
    [ "$d" -lt 40 ] && opening_ok=1 && break
  fi
done
[ "$opening_ok" = 1 ] || fail "the opening picture was not shown"

# 3. After the opening: not blank, and the board in a skin's colours.
wait_until 4.5
shoot "$shots/instrument.png"
s=$(spread "$shots/instrument.png")
echo "after the opening: grey spread $s"
[ "$s" -gt 4 ] || fail "the screen is blank after the opening"
# The board fills the screen between the side menu (x < 200) and the scroll strip (the last 60 px).
# Share of its pixels near one skin's colours, per skin; the best skin must cover a fair part.
best=0
for skin in red modern; do
  colours=$(grep -E "^$skin\." "$palette" | sed -E 's/.*#(..)(..)(..).*/\1 \2 \3/' |
    while read -r r g b; do echo "$((16#$r)) $((16#$g)) $((16#$b))"; done | tr '\n' ' ')
  share=$(convert "$shots/instrument.png" -crop 876x640+200+0 +repage -scale 25% -depth 8 txt:- | tail -n +2 |
    sed -E 's/.*\(([0-9.]+),([0-9.]+),([0-9.]+).*/\1 \2 \3/' |
    awk -v list="$colours" 'BEGIN { n = split(list, c, " ") }
      { for (i = 1; i + 2 <= n; i += 3) { d = ($1-c[i])^2 + ($2-c[i+1])^2 + ($3-c[i+2])^2;
          if (d < 45*45) { hit++; break } } total++ }
      END { printf "%d\n", 100 * hit / total }')
  echo "board: $share% of its pixels in the $skin skin's colours"
  [ "$share" -gt "$best" ] && best=$share
done
[ "$best" -ge 30 ] || fail "the board is not on screen in a skin's colours (best $best%)"

# 4. Closing the window (SDL turns SIGTERM into the same quit event) quits cleanly.
kill -TERM "$app_pid"
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not quit within 5 s of closing"
wait "$app_pid"
status=$?
app_pid=""
[ "$status" = 0 ] || fail "the program exited with status $status"
grep -q "quitting after" "$work/log" || fail "no clean-quit line in the log"
[ -f "$work/data/UserDefault.xml" ] || fail "settings were not flushed to $work/data/UserDefault.xml"
echo "PASS"
