#!/usr/bin/env bash
# Installs what is needed, builds everything, and runs every test twice: in the
# normal build and in a build with AddressSanitizer and UBSan; then the fuzz
# targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

# Tests run in parallel and each runs once: a failing test is a fault to find.
# Tests that move many bytes stretch the reply waits (CAMCTL_TIMEOUT_SCALE, set
# by tests/CMakeLists.txt), so a loaded machine cannot fail them; tests that
# must have the machine to themselves are marked RUN_SERIAL or RESOURCE_LOCK.
# Configured for /usr so that the Debian packages are built and checked too.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The sanitizer build covers the libraries, the simulator and the tools; the GUI
# and the Python module are left out (their hosts are not instrumented).
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_GUI=OFF \
  -DKV_BUILD_PYTHON=OFF -DKV_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The fuzz targets (libFuzzer needs clang) under ASan and UBSan: every target's
# regression inputs, then about 30 s of fuzzing each.
CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$jobs"
bash tests/fuzz/run_fuzzers.sh build-fuzz 30
