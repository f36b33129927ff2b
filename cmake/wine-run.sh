#!/bin/sh
# Wine for the Windows builds, set up in this one place: which loader and
# server each word size uses, its prefix, and quiet settings (no display,
# no offer to install .NET or Gecko).
#
#   wine-run.sh win32|win64 PROGRAM [ARGUMENT...]  runs one Windows program;
#                                                   CTest's emulator for the cross builds
#   wine-run.sh win32|win64 --start                makes the prefix if needed and keeps one
#                                                   server running for a whole test run
#   wine-run.sh win32|win64 --stop                 stops that server
#
# win32 runs through /usr/bin/wine, which starts the 32-bit loader; win64
# calls the 64-bit loader directly, so it works on machines that run no
# 32-bit programs at all. Each has its own prefix in build/ (wine-prefix,
# wine64-prefix) unless WINEPREFIX names another.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
case $arch in
win32)
    loader=wine
    server=wineserver
    prefix_name=wine-prefix
    ;;
win64)
    loader=/usr/lib/wine/wine64
    server=/usr/lib/wine/wineserver64
    prefix_name=wine64-prefix
    WINESERVER=$server
    export WINESERVER
    ;;
*)
    echo "usage: wine-run.sh win32|win64 PROGRAM [ARGUMENT...] | --start | --stop" >&2
    exit 2
    ;;
esac
shift

WINEPREFIX="${WINEPREFIX:-$root/build/$prefix_name}"
WINEARCH=$arch
# Wine's own messages are off, so that they do not mix with what the tests
# compare; WINEDEBUG set beforehand (err+all, say) turns them on to see why
# a program failed to start.
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES

# Wine runs without address randomization: with it, the heap of Debian's
# wine64 (which has no preloader) now and then lands on the page Wine needs
# for Windows' shared data, and the program dies before it starts
# (docs/windows.md). Programs Wine starts inherit the setting; where it is
# refused, Wine runs as it is.
fixed_layout=
if setarch -R true 2>/dev/null; then
    fixed_layout="setarch -R"
fi

# Makes or updates the prefix and starts Wine's services, with their output
# going to `log`: the services inherit it, and a pipe that stays open would
# keep CTest waiting on the first test until a timeout.
boot() {
    mkdir -p "$WINEPREFIX"
    # shellcheck disable=SC2086 # empty, or a command and its option
    $fixed_layout "$loader" wineboot </dev/null >"$1" 2>&1
}

case ${1:-} in
--start)
    log="$root/build/wineboot-$arch.log"
    mkdir -p "$root/build"
    # One server for the whole run: a cold start costs seconds for every
    # test program. (If one is running already it is kept, and this fails.)
    "$server" -p 2>/dev/null || true
    if ! boot "$log"; then
        echo "wine-run: wineboot ($arch) failed; see build/wineboot-$arch.log" >&2
        exit 1
    fi
    exit 0
    ;;
--stop)
    "$server" -k >/dev/null 2>&1 || true
    exit 0
    ;;
esac

# When no server is running yet, start one that outlives this program by a
# minute (a running one is left alone: the call then fails) and bring the
# services up now.
if "$server" -p60 >/dev/null 2>&1; then
    boot /dev/null
fi
# shellcheck disable=SC2086 # empty, or a command and its option
exec $fixed_layout "$loader" "$@"
