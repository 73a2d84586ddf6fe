#!/usr/bin/env bash
# Installs what is missing, builds the suite twice (with sanitizers for the unit tests, then
# normally) and runs every test. CTest's summary of the full suite is followed by the tests that
# this machine skipped, each with its reason, and a last line "suite: N passed, N failed, N
# skipped"; the exit status is CTest's.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVTU_SANITIZE=ON \
  -DKVTU_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize -L unit --output-on-failure -j "$jobs"

fuzz/run.sh 20

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
status=0
ctest --test-dir build --output-on-failure -j "$jobs" --output-junit junit.xml || status=$?
echo
scripts/test-summary.py build/junit.xml
exit "$status"
