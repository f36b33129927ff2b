#!/bin/sh
# Cross-builds one Windows preset with MinGW-w64 and tests it.
#
#   test-windows.sh win32|win64              build, then every test under Wine
#   test-windows.sh win32|win64 --tables     build what they read, then only the
#                                            checks that read the built DLLs; no
#                                            Windows program runs
#
# The two modes use presets of their own (win32, win32-tables, ...) with
# build folders of their own, so neither leaves a setting behind for the
# other: a later `ctest --preset win32` runs the whole suite or finds no
# build, never a suite cut down to the table checks.
#
# Needs (Debian 12): cmake, libgtest-dev, and g++-mingw-w64-i686 with wine
# and wine32:i386 (after dpkg --add-architecture i386) for win32, or
# g++-mingw-w64-x86-64 with wine64 for win64. No display and no input are
# needed. Wine runs through cmake/wine-run.sh, with one server kept up for
# the whole run and stopped at the end.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

arch=${1:-}
mode=${2:-suite}
case $arch in
win32) triplet=i686-w64-mingw32 loader=wine packages="g++-mingw-w64-i686 wine wine32:i386" ;;
win64) triplet=x86_64-w64-mingw32 loader=/usr/lib/wine/wine64 packages="g++-mingw-w64-x86-64 wine64" ;;
*)
    echo "usage: test-windows.sh win32|win64 [--tables]" >&2
    exit 2
    ;;
esac
case $mode in
suite) run_programs=ON preset=$arch ;;
--tables) run_programs=OFF preset=$arch-tables ;;
*)
    echo "test-windows: unknown option $mode (--tables)" >&2
    exit 2
    ;;
esac

tools="cmake ctest ninja $triplet-g++-posix $triplet-dlltool"
[ "$run_programs" = ON ] && tools="$tools $loader"
# shellcheck disable=SC2086 # the tool list splits on purpose
sh scripts/require-tools.sh test-windows "cmake ninja-build libgtest-dev $packages" $tools || exit 2

if [ "$run_programs" = ON ]; then
    trap 'cmake/wine-run.sh $arch --stop' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    cmake/wine-run.sh "$arch" --start
fi

cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
