#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: once in an ordinary
# build and once with AddressSanitizer and UndefinedBehaviorSanitizer;
# then runs every fuzzer for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZMX_BUILD_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZMX_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# Every libFuzzer target for a minute (ZMX_FUZZ_SECONDS to change).
bash scripts/fuzz.sh "${ZMX_FUZZ_SECONDS:-60}"
