#!/usr/bin/env bash
# The start-up, memory and idle benchmark of minimo, run by hand (not in CI):
#   bench/run.sh [runs]            (15 runs unless told)
# MINIMO_BENCH_IDLE=<seconds> shortens the idle time (60 s unless told) for a
# quick try; the figures are then not those of the targets.
#
# It builds the game and the bench programs into build-bench/, starts its own
# virtual X server, and makes rounds of these runs, one after the other:
#   minimo and inputbox, one right after the other: each timed to its first
#                 window mapped and painted; inputbox is a bare Qt program
#                 showing only an input box, as the game's first window is;
#   minimo        played as a class plays it, 200 questions and 20 new games,
#                 driven by xdotool; its peak memory; then left alone with its
#                 clock running, and the CPU it and the X server use meanwhile;
#   floor --tick  a bare Qt window of the game's size whose label changes
#                 every second: the same peak memory and idle CPU.
# It prints each round, then the medians with their quartiles and the ratios,
# says whether each target holds, and writes bench/results.md, the last run
# in bench/README.md and the table in the README of the game.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
work=${MINIMO_BENCH_DIR:-$source_dir/build-bench}
runs=${1:-15}
idle_seconds=${MINIMO_BENCH_IDLE:-60}
settle_seconds=1
questions_per_game=10 # 20 games of 10: 200 questions and 20 new games
new_games=20

# The targets: ratios to the reference program, at most.
target_paint=1.15
target_memory=1.35
target_cpu=1.3

for tool in cmake Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench: $tool is missing (Debian: apt-get install cmake xvfb xdotool)" >&2
        exit 1
    fi
done

# --- Build ------------------------------------------------------------------
# The game keeps its records in a directory of the bench, emptied before each
# run, so every run starts as on a new machine and no record is ever beaten.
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
inputbox=$work/tools/inputbox
launch=$work/tools/launch
cputime=$work/tools/cputime

# --- A virtual X server of our own ------------------------------------------
tmp=$(mktemp -d)
xvfb_pid=
started_pid=
launcher_pid=
cleanup() {
    if [ -n "$started_pid" ]; then kill "$started_pid" 2>/dev/null || true; fi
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

# CPU time of a process in nanoseconds, user and system, all its threads,
# those that have ended included: utime + stime of /proc/<pid>/stat, read
# without its rounding to clock ticks.
cpu_ns() {
    "$cputime" "$1"
}

# A line of /proc/<pid>/status, in KiB: memory_kib <pid> VmHWM|VmRSS
memory_kib() {
    awk -v field="$2:" '$1 == field {print $2}' /proc/"$1"/status
}

# Waits until a visible window of the process passes a test, prints its id:
#   wait_window <pid> wide | wait_window <pid> narrow [<id> to pass over]
# The game's window is the only wide one; its boxes are narrow.
wait_window() {
    local pid=$1 test=$2 except=${3:-} width
    for _ in $(seq 400); do
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            [ "$w" = "$except" ] && continue
            width=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
            case $test in
            wide) [ "${width:-0}" -ge 700 ] && { echo "$w"; return 0; } ;;
            narrow) [ -n "$width" ] && [ "$width" -lt 700 ] && { echo "$w"; return 0; } ;;
            esac
        done
        sleep 0.05
    done
    echo "bench: no $test window of $pid came" >&2
    return 1
}

# Starts a program with launch; sets started_pid, launcher_pid, mapped_ms and
# painted_ms.
start() {
    rm -f "$tmp/start"
    "$launch" "$tmp/start" "$@" 2>>"$tmp/programs.log" &
    launcher_pid=$!
    for _ in $(seq 1000); do
        [ -s "$tmp/start" ] && break
        sleep 0.01
    done
    [ -s "$tmp/start" ] || { echo "bench: $1 painted no window" >&2; exit 1; }
    read -r started_pid mapped_ms painted_ms <"$tmp/start"
}

stop() {
    kill "$started_pid" 2>/dev/null || true
    wait "$launcher_pid" 2>/dev/null || true
    started_pid=
}

# Leaves the program alone for the idle time; prints the CPU time, in ns, it
# and the X server used meanwhile.
idle_cpu() {
    local own x
    own=$(cpu_ns "$started_pid")
    x=$(cpu_ns "$xvfb_pid")
    sleep "$idle_seconds"
    echo "$(($(cpu_ns "$started_pid") - own)) $(($(cpu_ns "$xvfb_pid") - x))"
}

# The name prompt and the greeting of a game, as a player answers them; waits
# for the game window with its first question. Prints the window's id.
enter_game() {
    local pid=$1 passed=${2:-} prompt greeting
    prompt=$(wait_window "$pid" narrow "$passed")
    xdotool windowfocus --sync "$prompt"
    xdotool type --delay 5 "Anna"
    xdotool key Return
    greeting=$(wait_window "$pid" narrow "$prompt")
    xdotool windowfocus --sync "$greeting"
    xdotool key Return
    wait_window "$pid" wide
}

# Enter gives the verdict (an empty answer counts as 0), Enter deals the next.
answer_questions() {
    local window=$1 keys=()
    for _ in $(seq "$questions_per_game"); do keys+=(Return Return); done
    xdotool windowfocus --sync "$window"
    xdotool key --delay 5 "${keys[@]}"
}

# "NUOVO GIOCO", the last entry of the menu bar, and Yes ("Sì", S) to its
# question.
new_game() {
    local pid=$1 window=$2 question
    # The entry's place on the menu bar, in the window.
    xdotool mousemove --window "$window" 594 9 click 1
    question=$(wait_window "$pid" narrow) || {
        echo "bench: no new-game question (is NUOVO GIOCO at x 594 of the menu bar?)" >&2
        return 1
    }
    xdotool windowfocus --sync "$question"
    xdotool key s
    enter_game "$pid" "$question"
}

# Prints "<ms mapped> <ms painted>" of one program's start.
run_start() {
    rm -rf "$records"
    mkdir -p "$records"
    start "$@"
    stop
    echo "$mapped_ms $painted_ms"
}

# Prints the game's and the input box's starts, "<ms mapped> <ms painted>"
# each, taken one right after the other, the first of them in turn, after a
# start that is not counted: so that neither pays for a machine left idle.
run_starts() {
    local round=$1 game_start box_start
    run_start "$inputbox" >/dev/null
    if [ $((round % 2)) = 1 ]; then
        game_start=$(run_start "$game")
        box_start=$(run_start "$inputbox")
    else
        box_start=$(run_start "$inputbox")
        game_start=$(run_start "$game")
    fi
    echo "$game_start $box_start"
}

# Prints "<peak KiB> <KiB at the end> <CPU ns> <X ns>".
run_game() {
    rm -rf "$records"
    mkdir -p "$records"
    start "$game"
    local window
    window=$(enter_game "$started_pid") || exit 1
    for _ in $(seq "$new_games"); do
        answer_questions "$window"
        window=$(new_game "$started_pid" "$window") || exit 1
    done
    # The pointer leaves the window, as the player's hand leaves the mouse.
    xdotool mousemove 0 0
    sleep "$settle_seconds"
    local peak rss cpu
    peak=$(memory_kib "$started_pid" VmHWM)
    rss=$(memory_kib "$started_pid" VmRSS)
    cpu=$(idle_cpu)
    stop
    echo "$peak $rss $cpu"
}

# Prints "<peak KiB> <CPU ns> <X ns>".
run_floor() {
    start "$floor" --tick
    sleep "$settle_seconds"
    local peak cpu
    peak=$(memory_kib "$started_pid" VmHWM)
    cpu=$(idle_cpu)
    stop
    echo "$peak $cpu"
}

# --- The runs ---------------------------------------------------------------
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Display $DISPLAY; warm-up, then $runs rounds, ${idle_seconds} s idle each (load $load_before)"
# Warm-up: each program once, so that no round pays for cold caches.
rm -rf "$records" && mkdir -p "$records"
start "$game" && stop
start "$floor" --tick && stop
start "$inputbox" && stop

runs_file=$work/runs.tsv
: >"$runs_file"
for i in $(seq "$runs"); do
    read -r gm gp im ip < <(run_starts "$i")
    read -r gh gr gc gx < <(run_game)
    read -r fh fc fx < <(run_floor)
    [ -n "$gh" ] || { echo "bench: the game could not be played through" >&2; exit 1; }
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
        "$i" "$gm" "$gp" "$im" "$ip" "$gh" "$gr" "$fh" "$gc" "$gx" "$fc" "$fx" >>"$runs_file"
    awk -v i="$i" -v gm="$gm" -v gp="$gp" -v im="$im" -v ip="$ip" -v gh="$gh" -v fh="$fh" \
        -v gc="$gc" -v gx="$gx" -v fc="$fc" -v fx="$fx" 'BEGIN {
        printf "round %2d  paint: minimo %5.1f ms, input box %5.1f ms   peak: minimo %5.1f MiB, floor %5.1f MiB   idle CPU (+X): minimo %.3f+%.3f s, floor %.3f+%.3f s\n",
            i, gp, ip, gh / 1024, fh / 1024, gc / 1e9, gx / 1e9, fc / 1e9, fx / 1e9 }'
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# --- Medians, quartiles, ratios, the tables -----------------------------------
cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
qt=$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)

awk -F'\t' -v runs="$runs" -v idle="$idle_seconds" -v commit="$commit" -v cpu="$cpu" -v qt="$qt" \
    -v cores="$(nproc)" -v when="$(date -u +%Y-%m-%d)" \
    -v load_before="$load_before" -v load_after="$load_after" \
    -v target_paint="$target_paint" -v target_memory="$target_memory" -v target_cpu="$target_cpu" \
    -v summary="$tmp/summary.md" -v table="$tmp/table.md" '
# Quartiles by linear interpolation between the sorted values (q: 0.25, 0.5, 0.75).
function quantile(values, n, q,    sorted, i, j, t, h, lo) {
    for (i = 1; i <= n; i++) sorted[i] = values[i]
    for (i = 2; i <= n; i++) {
        t = sorted[i]
        for (j = i - 1; j >= 1 && sorted[j] > t; j--) sorted[j + 1] = sorted[j]
        sorted[j + 1] = t
    }
    h = (n - 1) * q + 1; lo = int(h)
    return lo >= n ? sorted[n] : sorted[lo] + (h - lo) * (sorted[lo + 1] - sorted[lo])
}
function column(c,    i) { for (i = 1; i <= NR; i++) col[i] = cell[i, c] }
# "median unit (first quartile-third quartile)"
function spread(scale, format, unit) {
    return sprintf(format " %s (" format "-" format ")", quantile(col, NR, 0.5) * scale, unit,
                   quantile(col, NR, 0.25) * scale, quantile(col, NR, 0.75) * scale)
}
function stats(c, scale, format, unit) { column(c); return spread(scale, format, unit) }
function sum_stats(a, b, scale, format, unit,    i) {
    for (i = 1; i <= NR; i++) col[i] = cell[i, a] + cell[i, b]
    return spread(scale, format, unit)
}
# The ratio of the medians, then the median and the quartiles of the ratio
# round by round.
function ratio(num_a, num_b, den_a, den_b,    i, n, d, nm, dm, r) {
    for (i = 1; i <= NR; i++) {
        n = cell[i, num_a] + (num_b ? cell[i, num_b] : 0)
        d = cell[i, den_a] + (den_b ? cell[i, den_b] : 0)
        col[i] = n; den[i] = d; per[i] = d > 0 ? n / d : 0
    }
    nm = quantile(col, NR, 0.5); dm = quantile(den, NR, 0.5)
    ratio_value = dm > 0 ? nm / dm : 0
    return sprintf("%.2fx (%.2fx; %.2f-%.2f)", ratio_value, quantile(per, NR, 0.5), quantile(per, NR, 0.25),
                   quantile(per, NR, 0.75))
}
function verdict(ok) { return ok ? "yes" : "**no**" }
{ for (c = 1; c <= NF; c++) cell[NR, c] = $c }
END {
    head = sprintf("Medians of %d rounds (first and third quartiles in brackets) under Xvfb, %s, commit %s, %s (%d cores), Qt %s; %d s idle; load average %s before, %s after.", \
        runs, when, commit, cpu, cores, qt, idle, load_before, load_after)
    rows = "| measure | minimo | reference | ratio | target | met |\n| --- | ---: | ---: | ---: | --- | --- |\n"
    r = ratio(2, 0, 4, 0)
    rows = rows sprintf("| start to the first window mapped (the name prompt; reference: the input box) | %s | %s | %s | - | - |\n", stats(2, 1, "%.1f", "ms"), stats(4, 1, "%.1f", "ms"), r)
    r = ratio(3, 0, 5, 0); ok_paint = ratio_value <= target_paint
    rows = rows sprintf("| start to its first paint (reference: the input box) | %s | %s | %s | at most %.2fx | %s |\n", stats(3, 1, "%.1f", "ms"), stats(5, 1, "%.1f", "ms"), r, target_paint, verdict(ok_paint))
    r = ratio(6, 0, 8, 0); ok_memory = ratio_value <= target_memory
    rows = rows sprintf("| peak resident memory after 200 questions and 20 new games (reference: the ticking floor) | %s | %s | %s | at most %.2fx | %s |\n", stats(6, 1 / 1024, "%.1f", "MiB"), stats(8, 1 / 1024, "%.1f", "MiB"), r, target_memory, verdict(ok_memory))
    r = ratio(9, 0, 11, 0)
    rows = rows sprintf("| CPU of the process over %d s idle, clock running (reference: the ticking floor) | %s | %s | %s | - | - |\n", idle, stats(9, 1e-9, "%.3f", "s"), stats(11, 1e-9, "%.3f", "s"), r)
    r = ratio(10, 0, 12, 0)
    rows = rows sprintf("| CPU of the X server meanwhile | %s | %s | %s | - | - |\n", stats(10, 1e-9, "%.3f", "s"), stats(12, 1e-9, "%.3f", "s"), r)
    r = ratio(9, 10, 11, 12); ok_cpu = ratio_value <= target_cpu
    rows = rows sprintf("| CPU of the process and the X server together | %s | %s | %s | at most %.2fx | %s |\n", sum_stats(9, 10, 1e-9, "%.3f", "s"), sum_stats(11, 12, 1e-9, "%.3f", "s"), r, target_cpu, verdict(ok_cpu))
    print head "\n\n" rows > summary
    print rows > table
}' "$runs_file"

{
    cat "$tmp/summary.md"
    echo "The ratio is that of the medians; in brackets, the median and the quartiles"
    echo "of the ratio round by round. The memory of minimo at the end of its run,"
    echo "after the same play: $(awk -F'\t' '{print $7}' "$runs_file" | sort -g | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1024}') MiB (median)."
    echo
    echo "Each round (times in ms, memory in KiB, CPU in ns):"
    echo
    echo "| round | minimo mapped | minimo painted | input box mapped | input box painted | minimo peak | minimo at the end | floor peak | minimo CPU | X CPU | floor CPU | X CPU |"
    echo "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
    awk -F'\t' '{printf "| %s |", $1; for (c = 2; c <= NF; c++) printf " %s |", $c; print ""}' "$runs_file"
} >"$here/results.md"

# The last run in bench/README.md and in the game's README, with the command
# that made it.
made="Made with \`bash bench/run.sh${1:+ $1}\`${MINIMO_BENCH_IDLE:+ (MINIMO_BENCH_IDLE=$MINIMO_BENCH_IDLE)}:"
replace_section() { # file, then the section's text on stdin
    local file=$1
    grep -q '^<!-- results: ' "$file" || return 0
    {
        sed -n '1,/^<!-- results: /p' "$file"
        cat
        sed -n '/^<!-- end of results -->/,$p' "$file"
    } >"$tmp/section"
    cp "$tmp/section" "$file"
}
{
    echo
    echo "$made"
    echo
    cat "$tmp/summary.md"
} | replace_section "$here/README.md"
{
    echo
    echo "$made $(sed -n '1p' "$tmp/summary.md")"
    echo
    cat "$tmp/table.md"
} | replace_section "$source_dir/README.md"

echo
cat "$here/results.md"
echo
echo "Written to bench/results.md, bench/README.md and README.md"
