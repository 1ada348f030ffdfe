#!/usr/bin/env bash
# Installs the built game into a temporary stage and checks what lands there:
#   install_check.sh <cmake> <build dir> <record dir>
# Exits 77 (skipped) when desktop-file-validate is missing, once every other
# check has passed.
set -euo pipefail
cmake=$1
build=$2
records=$3

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/usr

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

DESTDIR=$stage "$cmake" --install "$build" --prefix "$prefix"
root=$stage$prefix

# The program.
[ -f "$root/bin/minimo" ] && [ -x "$root/bin/minimo" ] || fail "bin/minimo is not an executable file"

# The desktop entry: in Italian, in the menu once, under Education (its one
# main category) and Math, starting the program under its installed name,
# with its icon.
entry=$root/share/applications/minimo.desktop
if [ -f "$entry" ]; then
    key() { sed -n "s/^$1=//p" "$entry"; }
    [ "$(key Type)" = Application ] || fail "Type is not Application"
    [ "$(key Name)" = "Minimo comune multiplo" ] || fail "Name is '$(key Name)'"
    [ -n "$(key Comment)" ] || fail "no Comment"
    [ "$(key Exec)" = minimo ] || fail "Exec is '$(key Exec)'"
    [ "$(key Icon)" = minimo ] || fail "Icon is '$(key Icon)'"
    [ "$(key Terminal)" = false ] || fail "Terminal is '$(key Terminal)'"
    for category in Education Math; do
        [[ ";$(key Categories)" == *";$category;"* ]] || fail "Categories lack $category"
    done
    mains=()
    for category in AudioVideo Audio Video Development Education Game Graphics Network \
        Office Science Settings System Utility; do
        if [[ ";$(key Categories)" == *";$category;"* ]]; then
            mains+=("$category")
        fi
    done
    [ ${#mains[@]} -eq 1 ] || fail "Categories name ${#mains[@]} main categories: ${mains[*]}"
else
    fail "no share/applications/minimo.desktop"
fi

# The icon: the window's 32x32 picture as PNG in the hicolor theme.
icon=$root/share/icons/hicolor/32x32/apps/minimo.png
if [ -f "$icon" ]; then
    # The signature, then the IHDR chunk with width and height (big-endian).
    header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
    [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
    [ "${header:24:8}" = 49484452 ] || fail "the icon's PNG has no IHDR first"
    [ "${header:32:16}" = 0000002000000020 ] || fail "the icon is not 32x32"
else
    fail "no share/icons/hicolor/32x32/apps/minimo.png"
fi

# The record directory: where the game looks for it, under the stage, open
# to every player, new files taking its group; root:games when root installs.
dir=$stage$records
if [ -d "$dir" ] && [ ! -L "$dir" ]; then
    mode=$(stat -c %a "$dir")
    [ "$mode" = 2777 ] || fail "the record directory has mode $mode, not 2777"
    if [ "$(id -u)" = 0 ] && getent group games >/dev/null; then
        owner=$(stat -c %U:%G "$dir")
        [ "$owner" = root:games ] || fail "the record directory belongs to $owner, not root:games"
    fi
else
    fail "no record directory at $records under the stage"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi

if ! command -v desktop-file-validate >/dev/null; then
    echo "SKIP: desktop-file-validate is missing (Debian's desktop-file-utils)"
    exit 77
fi
# Not even a hint: each one is something a menu may get wrong.
said=$(desktop-file-validate "$entry" 2>&1) || true
if [ -n "$said" ]; then
    echo "$said"
    echo "FAIL: desktop-file-validate finds fault with the desktop entry"
    exit 1
fi
echo "install: all checks passed"
