#!/usr/bin/env bash
# Sets everything up, builds the game and its resource archive, and starts
# it from its game folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cd build/game
exec ./zmx
