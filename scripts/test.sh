#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the game with its tests and runs them
# all, headless: once built as for play (Release), once under
# AddressSanitizer and UndefinedBehaviorSanitizer (any finding fails, leaks
# included), then the sanitized tests again, all at once and three copies of
# each, on a loaded machine (tests/under_load.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh tests

suite() { # build directory, then CMake settings
    local dir=$1
    shift
    cmake -S . -B "$dir" -DBUILD_TESTING=ON "$@"
    cmake --build "$dir" -j"$(nproc)"
    (cd "$dir" && ctest --output-on-failure -j"$(nproc)")
}

suite build-tests -DCMAKE_BUILD_TYPE="$MINIMO_PLAY_BUILD_TYPE"
suite build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMINIMO_SANITIZE=ON
bash tests/under_load.sh build-sanitize
