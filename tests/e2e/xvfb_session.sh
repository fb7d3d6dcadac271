# Sourced by the Xvfb end-to-end scripts: a work folder, a private X server (DISPLAY exported),
# cleanup of the server and the app on exit, and fail(). Set $work_prefix before sourcing.
work=$(mktemp -d "/tmp/${work_prefix:-gz-e2e}-XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -z "${GZ_E2E_KEEP:-}" ] && rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- program log:"; tail -40 "$work/log" 2>/dev/null; exit 1; }

# -displayfd picks a free display number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1136x640x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
