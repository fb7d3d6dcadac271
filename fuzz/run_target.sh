#!/usr/bin/env bash
# Runs one libFuzzer target for a time with a fixed seed on a fresh work corpus (the repository's
# seeds and kept inputs are read, never written). Crash inputs land beside the work corpus.
# Usage: run_target.sh BINARY WORKDIR SECONDS CORPUS... [-- extra libFuzzer flags]
set -euo pipefail
binary=$1 work=$2 seconds=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$work-" ${GZ_FUZZ_FLAGS:-} "$work" "$@"
