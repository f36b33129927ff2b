#!/bin/sh
# The quality checks: the whole Linux suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (the linux-asan workflow, which includes the
# bounded fuzz runs and the broken-build proof), clang-tidy and cppcheck
# over the project's own code, and valgrind memcheck over the tests
# labelled memcheck (the scenario checks and the integration tests, in the
# linux-valgrind build). Every step runs; the exit status is nonzero if any
# failed. About 5 minutes on 2 cores from a clean tree.
#
# Usage: test-quality.sh [asan] [tidy] [cppcheck] [memcheck]  (default: all)
#
# Needs (Debian 12): cmake clang libclang-rt-14-dev clang-tidy cppcheck
#   valgrind libgtest-dev libbenchmark-dev libcli11-dev g++
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
JOBS=${JOBS:-2}
ASAN_DIR=$ROOT/build/linux-asan

sh scripts/require-tools.sh test-quality "cmake clang libclang-rt-14-dev clang-tidy cppcheck valgrind" \
    cmake ctest clang clang++ clang-tidy cppcheck valgrind || exit 2

failed=""
# run <name> <command...>: runs one step, notes a failure, carries on.
run() {
    name=$1
    shift
    echo "== $name"
    started=$(date +%s)
    if "$@" </dev/null; then
        echo "== $name: passed in $(($(date +%s) - started)) s"
    else
        echo "== $name: FAILED after $(($(date +%s) - started)) s"
        failed="$failed $name"
    fi
}

# ---- Sanitizers (and the fuzz tests in the same suite) ----------------------

asan_suite() {
    cmake --workflow --preset linux-asan
}

# ---- clang-tidy ---------------------------------------------------------------

# The project's own translation units in the compile database, one a line.
own_sources() {
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$ASAN_DIR/compile_commands.json" |
        grep "^$ROOT/" | grep -v "^$ROOT/build/" | sort -u
}

clang_tidy() {
    [ -f "$ASAN_DIR/compile_commands.json" ] || { echo "no compile database in $ASAN_DIR" >&2; return 1; }
    sources=$(mktemp)
    own_sources >"$sources"
    # An empty list would pass having checked nothing.
    [ -s "$sources" ] || { echo "clang-tidy: no sources found under $ROOT" >&2; rm -f "$sources"; return 1; }
    status=0
    # Shipped code gets every check; test code all but the slow analyzer
    # (and may run programs through the shell).
    grep -v "^$ROOT/tests/" "$sources" |
        xargs -r -P "$JOBS" -n 4 clang-tidy -p "$ASAN_DIR" --quiet || status=1
    grep "^$ROOT/tests/" "$sources" |
        xargs -r -P "$JOBS" -n 4 clang-tidy -p "$ASAN_DIR" --quiet \
            --checks='-clang-analyzer-*,-cert-env33-c' || status=1
    echo "clang-tidy: $(wc -l <"$sources") files"
    rm -f "$sources"
    return $status
}

# ---- cppcheck -----------------------------------------------------------------

cppcheck_all() {
    cppcheck --enable=warning,performance,portability --std=c++20 -q -j "$JOBS" \
        --inline-suppr --suppressions-list=.cppcheck-suppressions --error-exitcode=1 \
        --library=googletest --library=posix --library=gnu \
        -I PowerMeter/RohdeSchwarzNRPZ -I RsnrpzDriver -I SimulatedSensor -I RsnrpzTracer -I PluginLoader -I Utf8 -I Host/src \
        -I tests/support -I tests/quality/support -I tests/check/exchange -I tests/check/runner \
        PowerMeter RsnrpzDriver SimulatedSensor PluginLoader Utf8 RsnrpzTracer Host tests
}

# ---- valgrind memcheck --------------------------------------------------------

memcheck() {
    cmake --preset linux-valgrind >/dev/null &&
        cmake --build --preset linux-valgrind &&
        ctest --test-dir build/linux-valgrind -T memcheck -L memcheck --output-on-failure --no-tests=error
}

steps=${*:-asan tidy cppcheck memcheck}
for step in $steps; do
    case $step in
    asan) run "linux-asan suite (ASan+UBSan, fuzz runs, broken-build proof)" asan_suite ;;
    tidy) run "clang-tidy" clang_tidy ;;
    cppcheck) run "cppcheck" cppcheck_all ;;
    memcheck) run "valgrind memcheck" memcheck ;;
    *) echo "test-quality: unknown step $step (asan, tidy, cppcheck, memcheck)" >&2; exit 2 ;;
    esac
done

if [ -n "$failed" ]; then
    echo "test-quality: FAILED:$failed" >&2
    exit 1
fi
echo "test-quality: all checks passed"
