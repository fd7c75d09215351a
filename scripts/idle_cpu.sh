#!/usr/bin/env bash
# Starts the game in a game folder of its own on the main menu, with the
# default settings except a window, and prints the share of one core it
# uses over a fixed wall time, and its peak resident size:
#   idle_cpu.sh ZMX RESOURCE.DAT SECONDS [SETTINGS] [KEYS]
# SETTINGS are further config.ini lines ("mode3d=1" for the 3D
# presentation). KEYS, under an X server only, are key names typed into the
# game before the measurement, one every half second (scripts/xkeys.py), to
# take it from the menu into play; the game's frames per second are then
# printed as well (shown by fps_show, counted from the frames presented).
# The display is whatever the environment gives (DISPLAY for an X server,
# SDL_VIDEODRIVER=dummy or offscreen).
# Whether it shares a core with other work is the caller's choice (taskset).
set -euo pipefail
zmx="$1"; archive="$2"; seconds="${3:-10}"; settings="${4:-}"; keys="${5:-}"
here="$(cd "$(dirname "$0")" && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$archive" "$dir/resource.dat"
printf 'fullscreen=0\n%b\n' "$settings" >"$dir/config.ini"
cd "$dir"
# The game allows one instance per game folder (an abstract socket name
# made from the folder); a network namespace of its own, where one can be
# made, keeps this run apart from anything else on the machine as well.
isolate=()
if unshare -n true 2>/dev/null; then isolate=(unshare -n); fi
ZMX_FRAME_COUNT="$dir/frames.txt" "${isolate[@]}" "$zmx" >"$dir/out.txt" 2>&1 &
pid=$!
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 3  # start-up and the first frames
if [ -n "$keys" ]; then
  python3 "$here/xkeys.py" $keys
  sleep 2  # the stage is built and starts
fi
if ! kill -0 "$pid" 2>/dev/null; then
  echo "error: the game did not stay up: $(head -c 300 "$dir/out.txt")" >&2
  exit 1
fi
frames() { awk -F'[ =]' '{print $4 " " $6}' "$dir/frames.txt" 2>/dev/null || echo "0 0"; }
t0=$(ticks); w0=$(date +%s%N); f0=$(frames)
sleep "$seconds"
t1=$(ticks); w1=$(date +%s%N); f1=$(frames)
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
kill "$pid"
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v t="$((t1 - t0))" -v hz="$hz" -v w="$((w1 - w0))" -v hwm="$hwm" -v f0="$f0" -v f1="$f1" '
  BEGIN {
    split(f0, a, " "); split(f1, b, " ")
    fps = (b[2] > a[2]) ? 1000 * (b[1] - a[1]) / (b[2] - a[2]) : 0
    printf "cpu_percent=%.2f peak_rss_mb=%.1f frames_sent_per_second=%.1f\n", 100 * t / hz / (w / 1e9), hwm / 1024, fps
  }'
