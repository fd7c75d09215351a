#!/usr/bin/env bash
# Runs the OpenGL quad device's tests on both ways CI can make a display:
# an X server (Xvfb, GLX on Mesa's llvmpipe) and SDL's offscreen driver
# (EGL). Each run skips its tests when it cannot open an OpenGL display.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake --build "$build" -j2 --target zmx_gl_tests
tests="$build/tests/zmx_gl_tests"

if command -v xvfb-run >/dev/null; then
  echo "== Xvfb (GLX)"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1024x768x24" "$tests"
else
  echo "== Xvfb: xvfb-run is not installed, skipped"
fi
echo "== SDL offscreen (EGL)"
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 "$tests"
