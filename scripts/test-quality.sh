#!/bin/sh
# The quality checks: the whole Linux suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (the linux-asan workflow, which includes the
# bounded fuzz runs and the broken-build proof), clang-tidy and cppcheck
# over the project's own code, and valgrind memcheck over the tests
# labelled memcheck (the scenario checks and the integration tests, in the
# Linux build). Every step runs; the exit status is nonzero if any failed.
# Each step uses both cores (JOBS=2 by default).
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
# clang-tidy reads compile databases of their own, with the sanitizer
# build's settings: the shipped code file by file, since the analyzer
# follows paths only through a unit's own file, not through the files a
# merged unit includes; the tests as the build merges them, so that each
# unit walks GoogleTest's code once for several test files.
TIDY_DB=$ROOT/build/clang-tidy
TIDY_TESTS_DB=$ROOT/build/clang-tidy-tests

sh scripts/require-tools.sh test-quality "cmake ninja-build clang libclang-rt-14-dev clang-tidy cppcheck valgrind" \
    cmake ctest ninja clang clang++ clang-tidy cppcheck valgrind || exit 2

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

# The translation units in a compile database, one a line.
database_sources() {
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1/compile_commands.json" | sort -u
}

# The project's own units: the tests' merged units and the test files
# built alone (a copy the build makes is not ours), then the shipped code's
# files. The slow ones come first and the plug-in's and the drivers' small
# files last, so that both cores stay busy to the end.
own_sources() {
    database_sources "$TIDY_TESTS_DB" | grep -E "^$ROOT/tests/|^$TIDY_TESTS_DB/tests/.*/Unity/"
    database_sources "$TIDY_DB" | grep "^$ROOT/Host/"
    database_sources "$TIDY_DB" | grep "^$ROOT/" | grep -v -E "^$ROOT/(build|tests|Host)/"
}

# One file: shipped code gets every check; test code the bug-finding ones
# (bugprone-*): in a test file every check walks all of GoogleTest, and
# the analyzer and the style checks found nothing there the tests would
# not. A merged unit is nothing but includes of .cpp files, which
# bugprone-suspicious-include would report. The report comes out in one
# piece, so that two files checked at once do not interleave, and without
# the count of warnings in code that is not ours.
TIDY_ONE='case $1 in
"$ROOT"/tests/* | "$TIDY_TESTS_DB"/*)
    database=$TIDY_TESTS_DB
    checks="-*,bugprone-*,-bugprone-easily-swappable-parameters,-bugprone-reserved-identifier,-bugprone-suspicious-include"
    ;;
*) database=$TIDY_DB checks="" ;;
esac
report=$(clang-tidy -p "$database" --quiet ${checks:+"--checks=$checks"} "$1" 2>&1)
status=$?
[ -z "$report" ] || printf "%s\n" "$report" | grep -v "^[0-9]* warnings\{0,1\} generated\.$"
exit $status'

clang_tidy() {
    mkdir -p "$ROOT/build"
    for preset in clang-tidy clang-tidy-tests; do
        cmake --preset $preset >"$ROOT/build/$preset-configure.log" 2>&1 ||
            { cat "$ROOT/build/$preset-configure.log" >&2; return 1; }
    done
    sources=$(mktemp)
    own_sources >"$sources"
    # An empty list, or one without the tests, would pass having checked
    # less than it says.
    grep -q "^$ROOT/Host/" "$sources" && grep -q "^$TIDY_TESTS_DB/tests/" "$sources" ||
        { echo "clang-tidy: no sources, or no tests, found under $ROOT" >&2; rm -f "$sources"; return 1; }
    # One file a call and as many calls at once as there are jobs: no core
    # waits while another works through a batch of slow files.
    status=0
    ROOT=$ROOT TIDY_DB=$TIDY_DB TIDY_TESTS_DB=$TIDY_TESTS_DB xargs -r -P "$JOBS" -n 1 sh -c "$TIDY_ONE" clang-tidy <"$sources" || status=1
    echo "clang-tidy: $(wc -l <"$sources") units"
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

# In the Linux build (the test command's first stage has built it; the
# linux-memcheck build preset builds what is missing): the same optimised
# GCC code, and no second build of it.
memcheck() {
    cmake --preset linux >/dev/null &&
        cmake --build --preset linux-memcheck &&
        ctest --test-dir build/linux -T memcheck -L memcheck -j "$JOBS" --output-on-failure --no-tests=error
}

steps=${*:-asan tidy cppcheck memcheck}
for step in $steps; do
    case $step in
    asan) run "linux-asan suite (ASan+UBSan, fuzz runs of the plug-in and the readers, broken-build proof)" asan_suite ;;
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
