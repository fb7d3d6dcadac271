#!/usr/bin/env bash
# Two desktop programs on one data folder: the second exits with 1 naming the first one's pid and
# changes nothing in the folder; once the first is killed (SIGKILL, no clean-up) the folder is free.
# Usage: desktop_lock.sh PROGRAM RESOURCES
set -uo pipefail
program=$1
resources=$2
work=$(mktemp -d /tmp/gz-lock-XXXXXX)
first=
trap '[ -n "$first" ] && kill -9 "$first" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy

"$program" --headless --frames 100000 --resources "$resources" --data "$work/data" >"$work/first.out" 2>&1 &
first=$!
for _ in $(seq 100); do
  [ "$(cat "$work/data/guzheng.lock" 2>/dev/null)" = "$first" ] && break
  sleep 0.1
done
[ "$(cat "$work/data/guzheng.lock" 2>/dev/null)" = "$first" ] || fail "the first program did not write its pid"
snapshot() { (cd "$work/data" && find . -type f -newer guzheng.lock -printf '%p %s\n' | sort); }
before=$(snapshot)

# The same folder by its name and through a link to it; the default folder (XDG_DATA_HOME) alike.
ln -s "$work/data" "$work/link"
for data in "$work/data" "$work/link"; do
  "$program" --headless --frames 3 --resources "$resources" --data "$data" >"$work/second.out" 2>&1
  status=$?
  [ $status = 1 ] || fail "a second program on $data exited with $status: $(cat "$work/second.out")"
  grep -q "pid $first" "$work/second.out" && grep -qF "\"$data\"" "$work/second.out" ||
    fail "the refusal does not name the folder and the first program's pid: $(cat "$work/second.out")"
done
mkdir -p "$work/xdg"
mv "$work/data" "$work/xdg/guzheng" && ln -s "$work/xdg/guzheng" "$work/data"
XDG_DATA_HOME="$work/xdg" "$program" --headless --frames 3 --resources "$resources" >"$work/second.out" 2>&1
[ $? = 1 ] && grep -q "pid $first" "$work/second.out" || fail "the default folder is not guarded: $(cat "$work/second.out")"
[ "$(snapshot)" = "$before" ] || fail "a refused program changed the folder: $(snapshot)"
kill -0 "$first" 2>/dev/null || fail "the first program stopped: $(tail -5 "$work/first.out")"

kill -9 "$first"
wait "$first" 2>/dev/null
first=
"$program" --headless --frames 3 --resources "$resources" --data "$work/data" >"$work/second.out" 2>&1 ||
  fail "the folder stays locked after its holder was killed: $(cat "$work/second.out")"
echo "PASS"
