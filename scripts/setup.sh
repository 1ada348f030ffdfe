#!/usr/bin/env bash
# Installs what building and playing the game need on Debian 12 ("play"),
# or that and what testing it needs too ("tests"), and makes the record
# directory that every player of the machine shares.
#   source scripts/setup.sh play|tests
# Sourced by play.sh and test.sh; safe to run again.
set -euo pipefail

# To build the game and play it.
MINIMO_PLAY_PACKAGES=(
    cmake g++ make
    qt6-base-dev libgl-dev
    qt6-translations-l10n   # Qt's Italian buttons for the boxes
    fonts-liberation
)
# To run its tests: a virtual X server and keys sent to it for the smoke
# test, the desktop entry's check, and a machine kept busy.
MINIMO_TEST_PACKAGES=(
    xvfb xauth xdotool
    desktop-file-utils
    stress-ng
)
MINIMO_RECORD_DIR=${MINIMO_RECORD_DIR:-/var/games/minimo}
# How the game is built for play; the test suite runs it so built first.
MINIMO_PLAY_BUILD_TYPE=Release

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

case ${1:-} in
play) wanted=("${MINIMO_PLAY_PACKAGES[@]}") ;;
tests) wanted=("${MINIMO_PLAY_PACKAGES[@]}" "${MINIMO_TEST_PACKAGES[@]}") ;;
*)
    echo "usage: source scripts/setup.sh play|tests" >&2
    return 2 2>/dev/null || exit 2
    ;;
esac
missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The record directory: owned by root, group games, open to every player of
# the machine (the game refuses links and anything but plain files there).
if [ ! -d "$MINIMO_RECORD_DIR" ]; then
    as_root install -d -o root -g games -m 2777 "$MINIMO_RECORD_DIR"
fi
