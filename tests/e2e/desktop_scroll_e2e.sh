#!/usr/bin/env bash
# Reaching every string of the desktop program under Xvfb: the wheel and the scrolling keys scroll the
# board (the same click then plucks another string), a key pluck of an off-screen string scrolls it
# into view, and an idle instrument draws nothing (the program's CPU time hardly grows).
# Usage: desktop_scroll_e2e.sh PROGRAM RESOURCES
set -uo pipefail
program=$1
resources=$2

work_prefix=gz-scroll-e2e
source "$(dirname "$0")/xvfb_session.sh"

SDL_AUDIODRIVER=dummy "$program" --resources "$resources" --data "$work/data" --window 1136x640 --verbose \
  >"$work/log" 2>&1 &
app_pid=$!
sleep 5
kill -0 "$app_pid" 2>/dev/null || fail "the program exited early"
xdotool mousemove 600 300 2>/dev/null || fail "xdotool cannot reach the display"

# The string a click at view y 320 plucks, read from the scale-label line it logs.
plucked_at_middle() {
  local before
  before=$(grep -c "yinjieArray" "$work/log")
  xdotool mousemove 800 320 click 1
  sleep 0.4
  grep "yinjieArray" "$work/log" | tail -n +"$(( before + 1 ))" | head -1 | sed -E 's/.*yinjieArray\[([0-9]+)\].*/\1/'
}
bottom=$(plucked_at_middle)
for _ in $(seq 15); do xdotool click 4; done
sleep 0.3
top=$(plucked_at_middle)
xdotool key Next
sleep 0.3
page=$(plucked_at_middle)
echo "string under the middle of the window: unscrolled $bottom, wheel to the top $top, a page down $page"
[ "$bottom" = 16 ] || fail "unscrolled, the middle of the window is not string 16 (got '$bottom')"
[ "$top" = 4 ] || fail "the wheel did not scroll to the top of the board (got '$top')"
[ "$page" -gt 10 ] 2>/dev/null || fail "Page Down did not scroll down a screen (got '$page')"

# Scrolled down, Z plucks string 0 (above the window): it scrolls into view, and a click just inside
# the top edge then plucks string 0 too.
xdotool key Next
sleep 0.3
xdotool key z
sleep 0.3
before=$(grep -c "yinjieArray" "$work/log")
xdotool mousemove 800 40 click 1
sleep 0.4
near_top=$(grep "yinjieArray" "$work/log" | tail -n +"$(( before + 1 ))" | head -1 | sed -E 's/.*yinjieArray\[([0-9]+)\].*/\1/')
[ "$near_top" = 0 ] || fail "string 0 was not scrolled into view by its key (top edge plucks '$near_top')"

# Idle: under 20 % of one core over 3 s (every frame drawn took most of a core).
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
t0=$(ticks)
sleep 3
t1=$(ticks)
used=$(( (t1 - t0) * 100 / $(getconf CLK_TCK) / 3 ))
echo "idle: ${used}% of one core"
[ "$used" -lt 20 ] || fail "the idle instrument uses ${used}% of a core"

xdotool key Escape key Escape
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
app_pid=""
echo "PASS"
