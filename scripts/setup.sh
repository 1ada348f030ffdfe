#!/usr/bin/env bash
# Installs what building, playing and testing the game need on Debian 12, and
# makes the record directory that every player of the machine shares.
# Sourced by play.sh and test.sh; safe to run again.
set -euo pipefail

MINIMO_PACKAGES=(
    cmake g++ make
    qt6-base-dev libgl-dev
    qt6-translations-l10n   # Qt's Italian buttons for the boxes
    fonts-liberation
    xvfb xauth xdotool
    desktop-file-utils
    stress-ng
)
MINIMO_RECORD_DIR=${MINIMO_RECORD_DIR:-/var/games/minimo}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${MINIMO_PACKAGES[@]}"; do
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
