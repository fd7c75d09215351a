#!/usr/bin/env bash
# Builds and runs every benchmark, each pinned to one core, and writes the
# table of results into docs/performance.md (the raw results stay in
# BUILD/bench-results). Usage: bash scripts/bench.sh [BUILD-FOLDER]
# Environment: BENCH_CORE (default 1) picks the core; BENCH_IDLE_SECONDS
# (default 10) the wall time of each idle measurement.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build="${1:-build-bench}"
core="${BENCH_CORE:-1}"
seconds="${BENCH_IDLE_SECONDS:-10}"
pin=(taskset -c "$core")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZMX_BUILD_BENCH=ON -DZMX_BUILD_TESTS=OFF
cmake --build "$build" -j2 --target zmx zmxgen zmxpack zmxarena zmx_bench zmx_gl_bench zmx_memory_bench zmx_net_bench zmx_lobby_bench
results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"
archive="$PWD/$build/game/resource.dat"
zmx="$PWD/$build/game/zmx"

echo "== asset build"
# Wall time, and the processor time of the two tools (user and system):
# on a machine shared with other work the wall time includes waiting for
# the core.
stage="$(mktemp -d)"
t0=$(date +%s%N)
cpu=$(
  "${pin[@]}" "$build/tools/zmxgen" data "$stage/assets" >/dev/null
  "${pin[@]}" "$build/tools/zmxpack" create "$stage/resource.dat" "$stage/assets/manifest.txt" >/dev/null
  times >"$stage/times"
  awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$stage/times"
)
t1=$(date +%s%N)
rm -rf "$stage"
awk -v ns="$((t1 - t0))" -v cpu="$cpu" 'BEGIN { printf "seconds=%.3f cpu_seconds=%.3f\n", ns / 1e9, cpu }' |
  tee "$results/asset_build.txt"

echo "== drawing, logic, packs, start-up, music"
"${pin[@]}" "$build/bench/zmx_bench" --benchmark_out="$results/zmx_bench.json" --benchmark_out_format=json

echo "== plain copy and busy flat frame again, five times each: their ratio is a target"
"${pin[@]}" "$build/bench/zmx_bench" --benchmark_filter='^BM_(PlainCopy|FlatFrame)$' --benchmark_repetitions=5 \
  --benchmark_out="$results/zmx_bench_repeated.json" --benchmark_out_format=json

echo "== 3D presentation"
# Three repetitions, counted by their median: a single run of the llvmpipe
# frame swings by a fifth with whatever else the machine's cores are doing.
glreps=(--benchmark_repetitions=3)
if command -v xvfb-run >/dev/null; then
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1024x768x24" "${pin[@]}" "$build/bench/zmx_gl_bench" "${glreps[@]}" \
    --benchmark_out="$results/gl_xvfb.json" --benchmark_out_format=json || echo "(Xvfb run failed)"
fi
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 "${pin[@]}" \
  "$build/bench/zmx_gl_bench" "${glreps[@]}" --benchmark_out="$results/gl_offscreen.json" --benchmark_out_format=json ||
  echo "(offscreen run failed)"

echo "== long session"
"${pin[@]}" "$build/bench/zmx_memory_bench" --benchmark_out="$results/memory.json" --benchmark_out_format=json

echo "== idle main menu, flat and 3D; the 3D game in play"
for look in flat 3d; do
  settings=""
  suffix=""
  if [ "$look" = 3d ]; then settings="mode3d=1"; suffix="_3d"; fi
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${pin[@]}" bash scripts/idle_cpu.sh "$zmx" "$archive" "$seconds" \
    "$settings" | tee "$results/idle_dummy$suffix.txt" || true
  if command -v xvfb-run >/dev/null; then
    SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1024x768x24" \
      "${pin[@]}" bash scripts/idle_cpu.sh "$zmx" "$archive" "$seconds" "$settings" |
      tee "$results/idle_xvfb$suffix.txt" || true
  fi
done
if command -v xvfb-run >/dev/null; then
  # Enter on the top page opens the story page, Enter there starts a story
  # game for one player on stage 1.
  SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1024x768x24" \
    "${pin[@]}" bash scripts/idle_cpu.sh "$zmx" "$archive" "$seconds" "mode3d=1" "Return Return" |
    tee "$results/play_xvfb_3d.txt" || true
fi

echo "== computer players: 200 two-player rounds each, seed 1, the arenas in turn"
for match in hard,easy normal,easy hard,hard; do
  (cd "$build/game" && "${pin[@]}" ../tools/zmxarena --players "$match" --rounds 200 --seed 1) |
    tee "$results/arena_${match/,/_}.txt"
done

echo "== network play: bytes a second per machine, the input delay and the waits; loopback, 100 ms each way, and 10 % lost"
# Paced in real time (about 110 s); the figures are copied into docs/performance.md
# by hand (section "Network play").
"${pin[@]}" "$build/bench/zmx_net_bench" | tee "$results/net.txt"

echo "== the lobby's relay: relayed four-machine matches at 60 steps a second, the lobby on one core, the load on the other"
# Two cores: the lobby's thread on BENCH_CORE, the load generator on the
# next one (about 40 s). The figures are copied into docs/performance.md by
# hand (section "The lobby's relay").
other=$(( (core + 1) % $(nproc) ))
"$build/bench/zmx_lobby_bench" "$core" "$other" | tee "$results/lobby.txt"

echo "== table"
python3 bench/report.py "$results" docs/performance.md
