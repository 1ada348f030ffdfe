#!/usr/bin/env bash
# Runs the Qt Test executables of a build several copies at a time, on a
# machine kept busy, with each copy stopped for a second now and then: a
# crowded school computer, or a terminal server with thirty players. A test
# that leans on how fast the machine runs fails here rather than in a school.
#   tests/under_load.sh <build dir> [rounds] [copies]
set -euo pipefail

build=${1:?usage: tests/under_load.sh <build dir> [rounds] [copies]}
rounds=${2:-3}
copies=${3:-3}
tests=(tst_platform tst_window tst_question tst_recordstore tst_recordrace tst_clock tst_game tst_boxes)
supp=$(cd "$(dirname "$0")" && pwd)/lsan.supp

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:exitcode=86
export LSAN_OPTIONS=suppressions=$supp:print_suppressions=0:exitcode=86
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86

logs=$(mktemp -d)
load_pid=
cleanup() {
    kill "$load_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$logs"
}
trap cleanup EXIT

# Every core busy.
if command -v stress-ng >/dev/null; then
    stress-ng --cpu "$(nproc)" --quiet &
else
    echo "under_load: stress-ng is missing; loading the cores with shell loops" >&2
    bash -c 'for _ in $(seq "$(nproc)"); do while :; do :; done & done; wait' &
fi
load_pid=$!

# Each copy is stopped for 1.1 s again and again, after a run of 10 to
# 100 ms, as a busy machine does to a process: a real second passes in the
# middle of a test.
jitter() {
    local pid=$1
    while kill -0 "$pid" 2>/dev/null; do
        sleep "0.$(printf '%03d' $((RANDOM % 91 + 10)))"
        kill -STOP "$pid" 2>/dev/null || return 0
        sleep 1.1
        kill -CONT "$pid" 2>/dev/null || return 0
    done
}

failed=0
started=$SECONDS
for round in $(seq "$rounds"); do
    pids=()
    names=()
    logs_of=()
    for name in "${tests[@]}"; do
        for copy in $(seq "$copies"); do
            log="$logs/$name-$round-$copy.log"
            "$build/tests/$name" >"$log" 2>&1 &
            pids+=($!)
            logs_of+=("$log")
            names+=("$name (round $round, copy $copy)")
            jitter "$!" &
        done
    done
    for i in "${!pids[@]}"; do
        if ! wait "${pids[$i]}"; then
            failed=1
            echo "FAILED under load: ${names[$i]}"
            grep -vE '^PASS ' "${logs_of[$i]}" | tail -n 60
        fi
    done
done
echo "under load: $rounds rounds of ${#tests[@]} tests x $copies copies in $((SECONDS - started)) s"
exit "$failed"
