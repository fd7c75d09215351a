#!/usr/bin/env bash
# Starts the game in a game folder of its own on the main menu, with the
# default settings except a window, and prints the share of one core it
# uses over a fixed wall time, and its peak resident size:
#   idle_cpu.sh ZMX RESOURCE.DAT SECONDS
# The display is whatever the environment gives (DISPLAY for an X server,
# SDL_VIDEODRIVER=dummy or offscreen).
# Whether it shares a core with other work is the caller's choice (taskset).
set -euo pipefail
zmx="$1"; archive="$2"; seconds="${3:-10}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$archive" "$dir/resource.dat"
printf 'fullscreen=0\n' >"$dir/config.ini"
cd "$dir"
# The game allows one instance per machine (an abstract socket name); a
# network namespace of its own, where one can be made, keeps this run apart
# from any other game running here.
isolate=()
if unshare -n true 2>/dev/null; then isolate=(unshare -n); fi
"${isolate[@]}" "$zmx" >"$dir/out.txt" 2>&1 &
pid=$!
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 3  # start-up and the first frames
if ! kill -0 "$pid" 2>/dev/null; then
  echo "error: the game did not stay up: $(head -c 300 "$dir/out.txt")" >&2
  exit 1
fi
t0=$(ticks); w0=$(date +%s%N)
sleep "$seconds"
t1=$(ticks); w1=$(date +%s%N)
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
kill "$pid"
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v t="$((t1 - t0))" -v hz="$hz" -v w="$((w1 - w0))" -v hwm="$hwm" \
  'BEGIN { printf "cpu_percent=%.2f peak_rss_mb=%.1f\n", 100 * t / hz / (w / 1e9), hwm / 1024 }'
