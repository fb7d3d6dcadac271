#!/usr/bin/env bash
# The tuner against Debian's aubio (aubio-tools: aubiopitch, yin and yinfft) on the same files, in one
# run: synthetic plucks of every string of keys D and Bb at -40, -10, -3, 0, +3, +10 and +40 cents,
# clean and at 20 dB SNR, and the app's own plucks; accuracy, octave errors, the first reading after
# the attack, and CPU time per second of sound. Prints the table (compare.py says how it counts).
#   bench/tuner/aubio-compare.sh [BUILD_DIR]     (default build/; installs aubio-tools if missing)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="${1:-$here/build}"
if ! command -v aubiopitch >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends aubio-tools
fi
"$here/scripts/build.sh" --once --jobs "${GZ_JOBS:-4}" --target tuner_files --target resources "$build" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/out"
"$build/bench/tuner/tuner_files" generate "$work/files" "$build/Resources/Audio_Res/Sound"

# Each tool over every file, one process per file; the CPU time (user + system) of them all.
cd "$work/files"
run() {  # name, command...; one output file per input
  local name=$1
  shift
  python3 - "$name" "$@" <<'PY'
import os, subprocess, sys
name, command = sys.argv[1], sys.argv[2:]
for f in open("files.csv").read().split("\n")[1:]:
    if not f:
        continue
    wav = f.split(",")[0]
    args = [a.replace("{}", wav) for a in command]
    with open(os.path.join("..", "out", name + "-" + wav + ".txt"), "w") as out:
        subprocess.run(args, stdout=out, stderr=subprocess.DEVNULL, check=True)
t = os.times()
with open(os.path.join("..", "out", name + ".cpu"), "w") as cpu:
    cpu.write("%f\n" % (t.children_user + t.children_system))
PY
}
run tuner "$build/bench/tuner/tuner_files" read "{}"
# aubio: a 2048-frame buffer (the lowest string's period fits twice), 512-frame hop as the tuner's,
# its silence gate at the tuner's (-56 dBFS), pitch in Hz.
run aubio-yin aubiopitch -i "{}" -p yin -B 2048 -H 512 -s -56 -u Hz
run aubio-yinfft aubiopitch -i "{}" -p yinfft -B 2048 -H 512 -s -56 -u Hz
python3 "$here/bench/tuner/compare.py" "$work/files/files.csv" "$work/files" "$work/out" tuner aubio-yin aubio-yinfft
