#!/usr/bin/env bash
# The whole test suite, from a fresh clone on Debian 12, as root: installs
# what it needs, then builds and tests Linux, the sanitizer and analysis
# checks, and both Windows builds under Wine. Every stage runs; the summary
# at the end says which passed, failed or were skipped and why, and the
# command fails if any stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test || exit 1

summary=()
failed=0

# stage <name> <command...>: runs one stage and notes how it ended.
stage() {
    local name=$1
    shift
    echo "== $name =="
    local started=$SECONDS
    if "$@"; then
        summary+=("passed   $name ($((SECONDS - started)) s)")
    else
        summary+=("FAILED   $name ($((SECONDS - started)) s)")
        failed=1
    fi
}

# skip <name> <reason>
skip() {
    echo "== $1: skipped: $2"
    summary+=("skipped  $1: $2")
}

# clang-tidy needs only the sources and a compile database, not a build:
# it starts now, beside the other stages and below them in priority, and
# takes up the time they spend waiting on tests.
mkdir -p build
tidy_log=build/clang-tidy.log
tidy_started=$SECONDS
nice -n 10 sh scripts/test-quality.sh tidy >"$tidy_log" 2>&1 </dev/null &
tidy_pid=$!
trap 'kill $tidy_pid 2>/dev/null' EXIT

stage "Linux" cmake --workflow --preset linux
stage "sanitizers, fuzzing, cppcheck and valgrind" bash scripts/test-quality.sh asan cppcheck memcheck
if reason=$(sh scripts/can-run-32bit.sh); then
    stage "win32: build, table checks and suite under 32-bit Wine" sh scripts/test-windows.sh win32
else
    stage "win32: build and table checks" sh scripts/test-windows.sh win32 --tables
    skip "win32: suite under 32-bit Wine" "$reason"
fi
stage "win64: build, table checks and suite under 64-bit Wine" sh scripts/test-windows.sh win64

echo "== clang-tidy (ran beside the stages above) =="
if wait "$tidy_pid"; then
    cat "$tidy_log"
    summary+=("passed   clang-tidy ($((SECONDS - tidy_started)) s, beside the others)")
else
    [ -f "$tidy_log" ] && cat "$tidy_log"
    summary+=("FAILED   clang-tidy ($((SECONDS - tidy_started)) s, beside the others)")
    failed=1
fi
trap - EXIT

echo "== Summary =="
printf '%s\n' "${summary[@]}"
if [ $failed -ne 0 ]; then
    echo "test: FAILED"
    exit 1
fi
echo "test: passed"
