#!/usr/bin/env bash
# Runs the tests of a build several copies at a time, on a machine kept busy,
# with each copy stopped for a second now and then: a crowded school
# computer, or a terminal server with thirty players. A test that leans on
# how fast the machine runs fails here rather than in a school.
#   tests/under_load.sh <build dir> [rounds] [copies]
# The tests are those that CTest lists for the build, each with its own
# command and environment, all but the tests of the whole program (label
# "program": the game under a virtual X server, the installation). In each
# round every one of them is started [copies] times, all at once.
set -euo pipefail

build=${1:?usage: tests/under_load.sh <build dir> [rounds] [copies]}
rounds=${2:-3}
copies=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)

logs=$(mktemp -d)
load_pid=
cleanup() {
    kill "$load_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$logs"
}
trap cleanup EXIT

# The tests, as CTest lists them.
(cd "$build" && ctest --show-only=json-v1 -LE program) >"$logs/tests.json"
cmake -DJSON="$logs/tests.json" -DOUT="$logs/tests.txt" -P "$here/testlist.cmake"
# Each test's environment and command, as words for env, go to a file of
# their own, one NUL after each word.
names=()
dirs=()
while IFS= read -r line; do
    kind=${line%% *}
    value=${line#* }
    case $kind in
    test)
        names+=("$value")
        dirs+=(.)
        : >"$logs/words-${#names[@]}"
        ;;
    dir) dirs[-1]=$value ;;
    env | cmd) printf '%s\0' "$value" >>"$logs/words-${#names[@]}" ;;
    esac
done <"$logs/tests.txt"
if [ ${#names[@]} -eq 0 ]; then
    echo "under load: CTest lists no test in $build" >&2
    exit 1
fi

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
    runs=()
    logs_of=()
    for t in "${!names[@]}"; do
        for copy in $(seq "$copies"); do
            log="$logs/${names[$t]}-$round-$copy.log"
            mapfile -d '' -t words <"$logs/words-$((t + 1))"
            env --chdir="${dirs[$t]}" "${words[@]}" >"$log" 2>&1 &
            pids+=($!)
            logs_of+=("$log")
            runs+=("${names[$t]} (round $round, copy $copy)")
            jitter "$!" &
        done
    done
    for i in "${!pids[@]}"; do
        if ! wait "${pids[$i]}"; then
            failed=1
            echo "FAILED under load: ${runs[$i]}"
            grep -vE '^PASS ' "${logs_of[$i]}" | tail -n 60
        fi
    done
done
echo "under load: $rounds rounds of ${#names[@]} tests x $copies copies in $((SECONDS - started)) s"
exit "$failed"
