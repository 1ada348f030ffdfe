#!/usr/bin/env bash
# The start-up, memory and idle benchmark of minimo against a bare Qt window,
# run by hand (not in CI):
#   bench/run.sh [runs]            (10 runs unless told)
# It builds the game and the bench programs into build-bench/, starts its own
# virtual X server, and for each run starts minimo and the floor program (a
# bare Qt main window with a menu bar and a label) one after the other. It
# prints the medians and their ratios to the floor and writes them to
# bench/results.md. For scale it also measures the idle CPU of the floor
# with its label changed every second, as the game's clock is.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
work=${MINIMO_BENCH_DIR:-$source_dir/build-bench}
runs=${1:-10}
idle_seconds=${MINIMO_BENCH_IDLE:-20}
settle_seconds=1

for tool in cmake Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench: $tool is missing (Debian: apt-get install cmake xvfb xdotool)" >&2
        exit 1
    fi
done

# --- Build ------------------------------------------------------------------
# The game keeps its records in a directory of the bench, emptied before each
# run, so every run starts as on a new machine.
records=$work/records
# The commit built, taken now: the tree may change while the bench runs.
commit=$(git -C "$source_dir" rev-parse --short HEAD 2>/dev/null || echo unknown)
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    commit="$commit (with changes)"
fi
echo "Building into $work"
cmake -S "$source_dir" -B "$work/game" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DMINIMO_RECORD_DIR="$records" >/dev/null
cmake --build "$work/game" --target minimo -j"$(nproc)" >/dev/null
cmake -S "$here" -B "$work/tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/tools" -j"$(nproc)" >/dev/null
game=$work/game/minimo
floor=$work/tools/floor
launch=$work/tools/launch

# --- A virtual X server of our own ------------------------------------------
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
done
[ -s "$tmp/display" ] || { echo "bench: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -1 "$tmp/display")
export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime
unset SESSION_MANAGER

# --- Measures of one run ----------------------------------------------------
# launch times the start, from its fork to the MapNotify of the program's
# first top-level window; the memory and CPU are read from /proc.

# CPU time of every thread of a process, in nanoseconds.
cpu_ns() {
    local total=0 used
    for task in /proc/"$1"/task/*/schedstat; do
        read -r used _ <"$task" 2>/dev/null || continue
        total=$((total + used))
    done
    echo "$total"
}

peak_kib() {
    awk '/^VmHWM:/ {print $2}' /proc/"$1"/status
}

# Waits until a visible window of the process passes a test, prints its id:
#   wait_window <pid> any | wait_window <pid> other <id> | wait_window <pid> wide
wait_window() {
    local pid=$1 test=$2 except=${3:-}
    for _ in $(seq 400); do
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            case $test in
            any) echo "$w"; return 0 ;;
            other) [ "$w" != "$except" ] && { echo "$w"; return 0; } ;;
            wide)
                local width
                width=$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p')
                [ "${width:-0}" -ge 700 ] && { echo "$w"; return 0; }
                ;;
            esac
        done
        sleep 0.05
    done
    echo "bench: no window came" >&2
    return 1
}

# Starts a program with launch; sets started_pid, launcher_pid, start_ms.
start() {
    rm -f "$tmp/map"
    "$launch" "$tmp/map" "$@" 2>>"$tmp/programs.log" &
    launcher_pid=$!
    for _ in $(seq 600); do
        [ -s "$tmp/map" ] && break
        sleep 0.01
    done
    [ -s "$tmp/map" ] || { echo "bench: $1 showed no window" >&2; exit 1; }
    read -r started_pid start_ms <"$tmp/map"
}

# Peak memory once settled, then the CPU used over the idle time; ends the
# program. Prints "<start ms> <peak KiB> <idle CPU ns>".
finish() {
    sleep "$settle_seconds"
    local peak before after
    peak=$(peak_kib "$started_pid")
    before=$(cpu_ns "$started_pid")
    sleep "$idle_seconds"
    after=$(cpu_ns "$started_pid")
    kill "$started_pid"
    wait "$launcher_pid" 2>/dev/null || true
    echo "$start_ms $peak $((after - before))"
}

run_game() {
    rm -rf "$records"
    mkdir -p "$records"
    start "$game"
    # The name prompt, then the greeting; then the game window comes up with
    # the first question dealt and the clock running.
    local prompt greeting
    prompt=$(wait_window "$started_pid" any)
    xdotool windowfocus --sync "$prompt"
    xdotool type --delay 10 "Anna"
    xdotool key Return
    greeting=$(wait_window "$started_pid" other "$prompt")
    xdotool windowfocus --sync "$greeting"
    xdotool key Return
    wait_window "$started_pid" wide >/dev/null
    finish
}

run_floor() {
    start "$floor" "$@"
    wait_window "$started_pid" any >/dev/null
    finish
}

# --- The runs ---------------------------------------------------------------
echo "Display $DISPLAY; one warm-up run each, then $runs runs of ${idle_seconds} s idle each"
run_game >/dev/null
run_floor >/dev/null
: >"$work/runs.tsv"
for i in $(seq "$runs"); do
    read -r gs gm gc < <(run_game)
    read -r fs fm fc < <(run_floor)
    read -r _ _ tc < <(run_floor --tick)
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$i" "$gs" "$gm" "$gc" "$fs" "$fm" "$fc" "$tc" >>"$work/runs.tsv"
    awk -v i="$i" -v gs="$gs" -v gm="$gm" -v gc="$gc" -v fs="$fs" -v fm="$fm" -v fc="$fc" -v tc="$tc" 'BEGIN {
        printf "run %2d  minimo: %6.1f ms %6.1f MiB %6.3f s   floor: %6.1f ms %6.1f MiB %6.3f s   ticking floor: %6.3f s\n",
            i, gs, gm / 1024, gc / 1e9, fs, fm / 1024, fc / 1e9, tc / 1e9 }'
done

# --- Medians, ratios, the table ---------------------------------------------
median() { # column of runs.tsv
    cut -f"$1" "$work/runs.tsv" | sort -g | awk '{v[NR] = $1} END {
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
gs=$(median 2) gm=$(median 3) gc=$(median 4)
fs=$(median 5) fm=$(median 6) fc=$(median 7)
tc=$(median 8)

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
qt=$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)

awk -v gs="$gs" -v gm="$gm" -v gc="$gc" -v fs="$fs" -v fm="$fm" -v fc="$fc" -v tc="$tc" \
    -v runs="$runs" -v idle="$idle_seconds" -v commit="$commit" -v cpu="$cpu" -v qt="$qt" \
    -v cores="$(nproc)" -v when="$(date -u +%Y-%m-%d)" '
function verdict(ok) { return ok ? "yes" : "**no**" }
BEGIN {
    rs = gs / fs; rm = gm / fm; rc = (fc > 0) ? sprintf("%.1fx", gc / fc) : "-"
    printf "Medians of %d runs under Xvfb, %s, commit %s, %s (%d cores), Qt %s.\n\n", runs, when, commit, cpu, cores, qt
    print "| measure | minimo | floor | ratio | target | met |"
    print "| --- | ---: | ---: | ---: | --- | --- |"
    printf "| start to first window mapped | %.0f ms | %.0f ms | %.2fx | at most 1.3x | %s |\n", gs, fs, rs, verdict(rs <= 1.3)
    printf "| peak resident memory, first question dealt | %.1f MiB | %.1f MiB | %.2fx | at most 1.5x | %s |\n", gm / 1024, fm / 1024, rm, verdict(rm <= 1.5)
    printf "| CPU over %d s idle, clock running | %.3f s | %.3f s | %s | under 0.05 s | %s |\n", idle, gc / 1e9, fc / 1e9, rc, verdict(gc < 0.05e9)
    printf "\nFor scale: the floor with its label changed every second, as the game'"'"'s clock is, used %.3f s of CPU over the same %d s.\n", tc / 1e9, idle
}' >"$here/results.md"

{
    echo
    echo "Each run (ms to first window, peak KiB, idle CPU ns):"
    echo
    echo "| run | minimo ms | minimo KiB | minimo CPU ns | floor ms | floor KiB | floor CPU ns | ticking floor CPU ns |"
    echo "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
    awk -F'\t' '{printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6, $7, $8}' "$work/runs.tsv"
} >>"$here/results.md"

# The README's section of the last run, with the command that made it.
if grep -q '^<!-- results: ' "$here/README.md"; then
    {
        sed -n '1,/^<!-- results: /p' "$here/README.md"
        echo
        echo "Made with \`bash bench/run.sh${1:+ $1}\`${MINIMO_BENCH_IDLE:+ (MINIMO_BENCH_IDLE=$MINIMO_BENCH_IDLE)}:"
        echo
        sed '/^Each run/,$d' "$here/results.md"
        sed -n '/^<!-- end of results -->/,$p' "$here/README.md"
    } >"$tmp/README.md"
    cp "$tmp/README.md" "$here/README.md"
fi

echo
cat "$here/results.md"
echo
echo "Written to bench/results.md and bench/README.md"
