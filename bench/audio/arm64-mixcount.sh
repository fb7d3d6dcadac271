#!/usr/bin/env bash
# Instructions executed per 256-frame buffer of the 64-voice mix on arm64, NEON dot products against
# the portable ones, counted under qemu-aarch64 (emulation: instruction counts, not device speed).
#
# Debian's qemu-user ships no instruction-count plugin, so the count comes from qemu's own logs:
# every translated block with its instructions (-d in_asm) and every run of a block (-d exec with
# nochain), limited to the program's own code (-dfilter), which holds the mixer; libc (memset of
# the mix buffers) is left out. Runs of 2 and 22 buffers differ by 20 steady-state buffers.
# Needs a cross build (scripts/arm64.sh); GZ_ARM64_BUILD_DIR as there.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cross="${GZ_ARM64_BUILD_DIR:-$here/build-arm64}"
if [ ! -f "$cross/CMakeCache.txt" ]; then
  echo "no cross build in $cross: run scripts/arm64.sh first" >&2
  exit 1
fi
"$here/scripts/build.sh" --jobs "${GZ_JOBS:-$(nproc)}" --target audio_mix_count --target audio_mix_count_portable \
  "$cross" -DGZ_BUILD_BENCH=ON >/dev/null

# qemu-user loads a position-independent arm64 program at this guest address.
base=0x5500000000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions executed in the program's executable segment for a run of `buffers` buffers.
count() {
  local program=$1 buffers=$2
  local size
  size=$(aarch64-linux-gnu-readelf -lW "$program" | awk '$1 == "LOAD" && / R E / { print $6; exit }')
  mkfifo "$work/log"
  awk '
    /^IN:/ { block = 1; first = ""; n = 0; next }
    block && /^0x[0-9a-f]+:/ { if (first == "") first = $1; n++; next }
    block { if (first != "") { sub(/^0x/, "", first); sub(/:$/, "", first); size[first] = n } block = 0 }
    /^Trace / { split($0, f, "/"); pc = f[2]; sub(/^0+/, "", pc); total += size[pc]; runs++ }
    END { if (runs == 0) exit 1; printf "%d\n", total }
  ' "$work/log" > "$work/count" &
  local reader=$!
  if ! qemu-aarch64 -L / -d in_asm,exec,nochain -dfilter "$base+$size" -D "$work/log" "$program" "$buffers" >/dev/null; then
    kill "$reader" 2>/dev/null || true
    echo "qemu-aarch64 failed on $program" >&2
    exit 1
  fi
  if ! wait "$reader"; then
    echo "no instructions of $program seen at $base: has qemu moved the program?" >&2
    exit 1
  fi
  rm -f "$work/log"
  cat "$work/count"
}

perBuffer() {
  local program=$1
  local few many
  few=$(count "$program" 2)
  many=$(count "$program" 22)
  echo $(( (many - few) / 20 ))
}

neon=$(perBuffer "$cross/bench/audio/audio_mix_count")
portable=$(perBuffer "$cross/bench/audio/audio_mix_count_portable")
echo "arm64 under qemu-aarch64 emulation, instructions executed per 256-frame buffer of 64 voices:"
echo "  NEON dot products:     $neon"
echo "  portable dot products: $portable"
awk -v a="$neon" -v b="$portable" 'BEGIN { printf "  NEON / portable:       %.3f\n", a / b }'
