#!/bin/bash
# Renders every module of the build's resource.dat through the game's own
# player and mixer (default volumes: music 12) to 44.1 kHz 16-bit stereo
# WAV files, once from the start to the loop's jump back, for listening.
# The same run prints each module's figures (loop length, peak, RMS, the
# quietest and loudest pattern, clicks, notes held over, pans, level above
# 10 kHz) and fails if one is out of its range.
#
#   bash scripts/render_music.sh [BUILD-FOLDER] [OUT-FOLDER]
#
# BUILD-FOLDER defaults to build, OUT-FOLDER to BUILD-FOLDER/music_wav.
set -euo pipefail
build=${1:-build}
out=${2:-$build/music_wav}
cmake --build "$build" --target zmx_tests resource_archive -j2
mkdir -p "$out"
ZMX_MUSIC_WAV_DIR="$(realpath "$out")" "$build/tests/zmx_tests" \
    --gtest_filter='Soundtrack.EveryShippedModulePlaysCleanThroughTheGamesMixer'
ls -l "$out"/*.wav
