#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE="$MINIMO_PLAY_BUILD_TYPE" -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"
exec build/minimo
