#!/bin/sh
# Runs one fuzz target for a bounded time over its seeds and the corpus that
# earlier runs grew; a finding is written as ARTIFACTS/crash-... (or leak-,
# timeout-, oom-) and fails the run.
# Usage: run_fuzz.sh TARGET SEEDS CORPUS ARTIFACTS SECONDS
set -eu
target=$1 seeds=$2 corpus=$3 artifacts=$4 seconds=$5
mkdir -p "$corpus" "$artifacts"
exec "$target" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "$seeds"
