#!/bin/bash
# Runs the end-to-end suite ROUNDS times in a row (default 3) while a
# background load keeps every core busy, so that a test that passes only at
# one speed (a click that races the window, a fixed pause) fails here. Stops
# at the first round that fails.
#
#   bash tests/e2e/stress.sh [ROUNDS]      (make test-stress)
#
# The load is bounded: one busy loop per core at the tests' own priority,
# each ending by itself after STRESS_LOAD_SECONDS (default four hours) at
# the latest, and all of them stopped when this script ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-3}
cores=$(nproc)
loads=()
stop_load() {
    ((${#loads[@]} == 0)) || kill "${loads[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for ((core = 0; core < cores; core++)); do
    timeout "${STRESS_LOAD_SECONDS:-14400}" sh -c 'while :; do :; done' &
    loads+=("$!")
done
for ((round = 1; round <= rounds; round++)); do
    start=$(date +%s)
    echo "stress round $round of $rounds: the end-to-end tests with $cores busy loops beside them"
    if ! ctest --preset native -L e2e -j "${JOBS:-2}" --output-on-failure; then
        echo "stress round $round of $rounds: FAILED after $(($(date +%s) - start)) s"
        exit 1
    fi
    echo "stress round $round of $rounds: passed in $(($(date +%s) - start)) s"
done
echo "stress: $rounds of $rounds rounds passed under load"
