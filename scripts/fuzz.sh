#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a while
# (seconds as the first argument, 60 by default) from its committed seed
# corpus in fuzz/corpus. New inputs go to build-fuzz/corpus, crashes to
# build-fuzz/artifacts; the script fails when a target finds one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
ZMX_WITH_CLANG=1 bash scripts/setup.sh

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZMX_BUILD_FUZZERS=ON -DZMX_BUILD_TESTS=OFF
cmake --build build-fuzz -j"$(nproc)" --target fuzzers

status=0
for target in build-fuzz/fuzz/fuzz_*; do
  [[ -x "$target" && -f "$target" ]] || continue
  name="$(basename "$target")"
  seeds="fuzz/corpus/${name#fuzz_}"
  work="build-fuzz/corpus/${name#fuzz_}"
  mkdir -p "$work" build-fuzz/artifacts
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/${name}-" "$work" "$seeds" 2>"build-fuzz/$name.log"; then
    echo "$name found a failure:"
    tail -n 40 "build-fuzz/$name.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build-fuzz/$name.log" || true
  fi
done
exit "$status"
