#!/usr/bin/env bash
# SIGINT and SIGTERM end the desktop program cleanly in every mode (headless without --frames, and
# with a window under Xvfb): status 0, settings written, within a second of the signal (0.2 s here).
# Usage: desktop_signals.sh PROGRAM RESOURCES
set -uo pipefail
program=$1
resources=$2
work_prefix=gz-signals
source "$(dirname "$0")/xvfb_session.sh"
export SDL_AUDIODRIVER=dummy

# run_and_signal SIGNAL MODE-ARGS...: starts the program, waits until its frame loop runs, signals it.
run_and_signal() {
  local signal=$1
  shift
  rm -rf "$work/data"
  "$program" --resources "$resources" --data "$work/data" --verbose "$@" >"$work/log" 2>&1 &
  app_pid=$!
  for _ in $(seq 100); do grep -q "zither_app_init" "$work/log" 2>/dev/null && break; sleep 0.05; done
  sleep 0.5
  kill -0 "$app_pid" 2>/dev/null || fail "the program ($*) exited before the signal"
  local sent ended status
  sent=$(date +%s.%N)
  kill "-$signal" "$app_pid"
  for _ in $(seq 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.005; done
  ended=$(date +%s.%N)
  wait "$app_pid"
  status=$?
  app_pid=""
  local took
  took=$(awk -v a="$sent" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')
  echo "$signal with $*: status $status after ${took} s"
  [ "$status" = 0 ] || fail "$signal with $* ended with status $status"
  awk -v t="$took" 'BEGIN { exit !(t < 1.0) }' || fail "$signal with $* took ${took} s to end the program"
  grep -q "quitting after" "$work/log" || fail "$signal with $*: the frame loop did not end"
  [ -s "$work/data/UserDefault.xml" ] || fail "$signal with $*: settings were not written"
}

for signal in INT TERM; do
  run_and_signal "$signal" --headless
  run_and_signal "$signal" --window 568x320
done
echo "PASS"
