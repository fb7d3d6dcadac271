#!/usr/bin/env bash
# The native program's picture of the instrument, for the page's screenshot to be compared with:
# the desktop program in a 1136 x 640 window under Xvfb, shot once the opening has given way to the board.
# Usage: native-board.sh PROGRAM RESOURCES OUT.png
set -uo pipefail
program=$1
resources=$2
out=$3
work_prefix=gz-web-native
source "$(dirname "$0")/../e2e/xvfb_session.sh"
SDL_AUDIODRIVER=dummy "$program" --resources "$resources" --data "$work/data" --window 1136x640 >"$work/log" 2>&1 &
app_pid=$!
sleep 5.5  # the opening lasts 3 s
kill -0 "$app_pid" 2>/dev/null || fail "the program exited early"
import -window root "$out" 2>/dev/null || fail "screenshot failed"
