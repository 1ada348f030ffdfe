#!/usr/bin/env bash
# Smoke test of the real game under a virtual X server:
#   smoke.sh <game binary> <its record directory>
# The binary must keep its record files in the given directory, which this
# script empties. Key presses reach the game as real X events, sent with
# xdotool as from a player's keyboard. Two games are played:
#   1. with no record directory yet: a name, the greeting, a wrong answer,
#      the exit button answered No with Enter (the default), then again with
#      Yes through its Italian access key (Alt+S for "Sì"); the program ends
#      with status 0 leaving two empty record files;
#   2. over a record of -1, which a score of 0 beats (no game can leave a
#      record below zero, but nothing on the screen can be read back, so a
#      wrong answer is the only sure one): Yes on the exit question brings
#      the record message, and the files then hold "0" and the name;
#   3. the same under a file size limit of 0 (ulimit -f 0): the save cannot
#      write, and the game says so in its error box and ends with status 1,
#      the record files as they were.
# Exits 77 (skipped) when xvfb-run or xdotool is missing.
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <game binary> <record directory>" >&2
    exit 2
fi

if [ -z "${MINIMO_SMOKE_STARTED:-}" ]; then
    for tool in xvfb-run xdotool; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
    # Everything below runs inside a virtual X server of its own. Other test
    # suites start theirs at the same time, mostly at display 99, and one
    # picked at the same moment may be lost or unusable: the display numbers
    # are tried from a random start, and a server that did not answer is
    # replaced by a new one. Once the game has started nothing is tried again.
    started=$(mktemp)
    xvfb_log=$(mktemp)
    trap 'rm -f "$started" "$xvfb_log"' EXIT
    for attempt in 1 2 3; do
        : >"$xvfb_log"
        MINIMO_SMOKE_STARTED=$started MINIMO_SMOKE_XVFB_LOG=$xvfb_log \
            xvfb-run -n $((200 + RANDOM % 600)) -a -e "$xvfb_log" \
            -s "-screen 0 1024x768x24" bash "$0" "$@"
        status=$?
        if [ -s "$started" ]; then
            exit "$status"
        fi
        echo "the virtual X server did not come up (status $status):"
        cat "$xvfb_log"
        sleep 1
    done
    echo "FAIL: no virtual X server after $attempt attempts"
    exit 1
fi

# The X server must answer before the game starts.
tries=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -ge 20 ]; then
        echo "the X server on $DISPLAY does not answer"
        exit 1
    fi
    sleep 0.25
done
echo started >"$MINIMO_SMOKE_STARTED"

binary=$1
records=$2
score_file=$records/minimo.txt
holder_file=$records/nminimo.txt

prompt_title="Minimo comune multiplo"
game_title="Giocare con il minimo comune multiplo"
exit_title="Uscire dal programma"

# The game runs on X, not on the offscreen platform that the other tests use,
# with no locale, as on a fresh machine: its boxes speak Italian all the same.
unset QT_QPA_PLATFORM
export LC_ALL=C
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR

# Every wait is bounded, by its own limit and by one for the whole script.
step_limit=20
script_deadline=$((SECONDS + 80))
step="start"
game_pid=""

visible_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        echo "  window $id \"$(xdotool getwindowname "$id" 2>/dev/null)\""
    done
    echo "  focus on $(xdotool getwindowfocus 2>/dev/null)"
}

stop_game() {
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
        kill "$game_pid" 2>/dev/null
        sleep 0.5
        kill -KILL "$game_pid" 2>/dev/null
    fi
    wait 2>/dev/null
    game_pid=""
}

cleanup() {
    stop_game
    rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM

fail() {
    echo "FAIL at step \"$step\": $*"
    echo "what is on the screen:"
    visible_windows
    if [ -d "$records" ]; then
        echo "record directory:"
        ls -la "$records"
    fi
    if [ -s "$MINIMO_SMOKE_XVFB_LOG" ]; then
        echo "the X server's messages:"
        cat "$MINIMO_SMOKE_XVFB_LOG"
    fi
    stop_game
    exit 1
}

limit() {
    local until=$((SECONDS + step_limit))
    [ "$until" -lt "$script_deadline" ] || until=$script_deadline
    echo "$until"
}

game_running() {
    kill -0 "$game_pid" 2>/dev/null
}

check_running() {
    if ! game_running; then
        wait "$game_pid"
        local status=$?
        game_pid=""
        fail "the game ended early, with status $status"
    fi
}

# Prints the visible window whose title is exactly the one given, leaving
# out the window given as second argument.
window_titled() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        if [ "$id" != "${2:-}" ] && [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

focused() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# Waits for a window with this title to be on the screen with the keyboard
# focus, and sets $window to it. Keys are only sent once it has the focus,
# or they would be lost.
wait_for_window() {
    local title=$1 other=${2:-} until
    until=$(limit)
    window=""
    while [ "$SECONDS" -lt "$until" ]; do
        check_running
        window=$(window_titled "$title" "$other") && focused "$window" && return 0
        sleep 0.1
    done
    if [ -n "$window" ]; then
        fail "the window \"$title\" came but never got the keyboard focus"
    fi
    fail "no window \"$title\" came on the screen"
}

wait_until_gone() {
    local id=$1 until
    until=$(limit)
    while [ "$SECONDS" -lt "$until" ]; do
        check_running
        xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$id" || return 0
        sleep 0.1
    done
    fail "the window $id stayed on the screen"
}

# With no window manager under Xvfb nobody gives the focus back to the game
# window when a box closes; this does what a window manager would.
give_focus() {
    local id=$1 until
    until=$(limit)
    xdotool windowfocus "$id" 2>/dev/null
    while [ "$SECONDS" -lt "$until" ]; do
        check_running
        focused "$id" && return 0
        sleep 0.1
    done
    fail "the window $id did not take the keyboard focus"
}

wait_for_end() {
    local expected=${1:-0} until status
    until=$(limit)
    while game_running && [ "$SECONDS" -lt "$until" ]; do
        sleep 0.1
    done
    if game_running; then
        fail "the game is still running"
    fi
    wait "$game_pid"
    status=$?
    game_pid=""
    if [ "$status" -ne "$expected" ]; then
        fail "the game ended with status $status, not $expected"
    fi
    echo "the game ran for $((SECONDS - started_at)) s"
}

# The game's name, then limits for its process, as ulimit takes them.
start_game() {
    step="$1: start the game"
    shift
    started_at=$SECONDS
    if [ $# -gt 0 ]; then
        (ulimit "$@" && exec "$binary") &
    else
        "$binary" &
    fi
    game_pid=$!
}

# From the start to the first question answered wrong and the exit question.
play_until_exit_question() {
    local round=$1 prompt greeting

    step="$round: name prompt"
    wait_for_window "$prompt_title"
    prompt=$window
    xdotool type --delay 20 "Zoe"
    xdotool key Return
    wait_until_gone "$prompt"

    step="$round: greeting"
    wait_for_window "$prompt_title" "$prompt"
    greeting=$window
    xdotool key Return
    wait_until_gone "$greeting"

    # The first question is on the board with the focus in the answer box.
    # No two numbers have 0 as their least common multiple.
    step="$round: game window"
    wait_for_window "$game_title"
    game_window=$window
    xdotool type --delay 20 "0"
    xdotool key Return

    step="$round: exit button"
    [ "$(xdotool getwindowname "$game_window")" = "$game_title" ] ||
        fail "the game window's title changed to \"$(xdotool getwindowname "$game_window")\""
    xdotool key alt+x
    wait_for_window "$exit_title"
    exit_question=$window
}

check_file() {
    local file=$1 expected=$2
    if [ ! -f "$file" ] || [ -L "$file" ]; then
        fail "$file is missing or not a plain file"
    fi
    cmp -s "$file" <(printf '%s' "$expected") ||
        fail "$file holds $(od -An -c "$file" | tr -s ' ') instead of $(printf '%s' "$expected" | od -An -c | tr -s ' ')"
}

# Round 1: no record directory yet.
rm -rf "$records"
start_game "first game"
play_until_exit_question "first game"

step="first game: exit question answered No with Enter"
xdotool key Return
wait_until_gone "$exit_question"
window_titled "$game_title" >/dev/null || fail "the game window went away"
give_focus "$game_window"

step="first game: exit question answered Yes"
xdotool key alt+x
wait_for_window "$exit_title"
xdotool key alt+s

step="first game: the end"
wait_for_end
[ -d "$records" ] || fail "the game did not create $records"
check_file "$score_file" ""
check_file "$holder_file" ""
echo "first game: ended with status 0, two empty record files"

# Round 2: a record of -1 is there, and a score of 0 beats it.
printf -- '-1\r\n' >"$score_file"
printf 'Nessuno\r\n' >"$holder_file"
start_game "second game"
play_until_exit_question "second game"
xdotool key alt+s

step="second game: record message"
wait_for_window "$prompt_title"
xdotool key Return

step="second game: the end"
wait_for_end
check_file "$score_file" $'0\r\n'
check_file "$holder_file" $'Zoe\r\n'
echo "second game: ended with status 0, record 0 held by Zoe"

# Round 3: a record of -1 again, and no file may grow.
printf -- '-1\r\n' >"$score_file"
printf 'Nessuno\r\n' >"$holder_file"
start_game "third game" -f 0
play_until_exit_question "third game"
xdotool key alt+s

step="third game: error box"
wait_for_window "$prompt_title"
xdotool key Return

step="third game: the end"
wait_for_end 1
check_file "$score_file" $'-1\r\n'
check_file "$holder_file" $'Nessuno\r\n'
[ "$(ls -A "$records" | sort | tr '\n' ' ')" = "minimo.txt nminimo.txt " ] ||
    fail "the record directory holds $(ls -A "$records" | tr '\n' ' ')"
echo "third game: ended with status 1 and its error box, the record files as they were"
echo "PASS"
