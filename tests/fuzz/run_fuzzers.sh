#!/usr/bin/env bash
# Runs every fuzz target of a build-fuzz tree: first its regression inputs (each
# once; a crash or hang fails), then a brief fuzzing run over its seed corpus.
#   tests/fuzz/run_fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET]
# New corpus entries go to a scratch folder; a finding stops the run with the
# target's report and leaves its input in that folder (crash-*, timeout-*).
set -euo pipefail
build=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS]}
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kvfuzz.XXXXXX")
echo "fuzz scratch folder: $scratch"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in fuzz_hex_file fuzz_settings_file fuzz_640_replies fuzz_1024_replies fuzz_sim_input; do
  exe="$build/bin/$target"
  regressions="$here/regressions/$target"
  if compgen -G "$regressions/*" > /dev/null; then
    echo "== $target: regression inputs"
    "$exe" -timeout=10 -rss_limit_mb=2048 "$regressions"/*
  fi
  echo "== $target: fuzzing for ${seconds} s"
  mkdir -p "$scratch/$target"
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/$target-" "$scratch/$target" "$here/corpus/$target"
done
rm -rf "$scratch"
