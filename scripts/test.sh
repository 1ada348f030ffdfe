#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the game with its tests and runs them
# all, headless: once as built for play, once under AddressSanitizer and
# UndefinedBehaviorSanitizer (any finding fails, leaks included), then the
# sanitized tests again, several copies at a time on a loaded machine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

suite() { # build directory, then CMake settings
    local dir=$1
    shift
    cmake -S . -B "$dir" -DBUILD_TESTING=ON "$@"
    cmake --build "$dir" -j"$(nproc)"
    (cd "$dir" && ctest --output-on-failure -j"$(nproc)")
}

suite build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo
suite build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMINIMO_SANITIZE=ON
bash tests/under_load.sh build-sanitize
