#!/usr/bin/env bash
# Installs what is needed, builds everything, and runs every test twice: in the
# normal build and in a build with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

# The tests that talk to simulated cameras depend on the protocols' reply
# time-outs (100 ms a byte on the 1024 family), and a scheduling stall on a
# loaded machine can miss one. So tests run one at a time, and a failing test
# runs once more; a real fault fails both times.
retry=(--repeat until-pass:2)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure "${retry[@]}"

# The sanitizer build covers the libraries, the simulator and the tools; the GUI
# and the Python module are left out (their hosts are not instrumented).
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_GUI=OFF \
  -DKV_BUILD_PYTHON=OFF -DKV_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure "${retry[@]}"
