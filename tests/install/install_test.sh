#!/usr/bin/env bash
# install_test.sh BUILD SCRATCH: cmake --install BUILD into SCRATCH/root as
# /usr, then run the installed powermeter from elsewhere.
set -uo pipefail
build=$1
scratch=$2
root=$scratch/root
rm -rf "$scratch" && mkdir -p "$scratch/elsewhere"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log"; echo "FAIL: cmake --install"; exit 1; }

for file in usr/lib/powermeter/powermeter usr/lib/powermeter/libRohdeSchwarzNRPZ.so \
    usr/lib/powermeter/librsnrpz_32.so usr/lib/powermeter/tracer/librsnrpz_32.so \
    usr/include/RohdeSchwarzNRPZ/RohdeSchwarzNRPZ.h usr/share/bash-completion/completions/powermeter; do
    [ -f "$root/$file" ] || fail "$file is not installed"
done
[ "$(readlink "$root/usr/bin/powermeter")" = ../lib/powermeter/powermeter ] \
    || fail "usr/bin/powermeter is not the link ../lib/powermeter/powermeter"
if [ -f "$build/packaging/powermeter.1" ]; then
    [ -s "$root/usr/share/man/man1/powermeter.1" ] || fail "the man page is not installed"
    grep -q '^\.SS "powermeter read"' "$root/usr/share/man/man1/powermeter.1" \
        || fail "the man page lacks the read command's help"
fi

# The installed program, through its link, from a folder of its own: its
# plug-in and the simulated driver are the installed ones.
cd "$scratch/elsewhere"
info=$(RSNRPZ_SIM_APERTURE_MS=0 "$root/usr/bin/powermeter" info 2>&1) || fail "installed powermeter info failed: $info"
grep -qx "plug-in    $root/usr/lib/powermeter/libRohdeSchwarzNRPZ.so" <<<"$info" \
    || fail "installed powermeter does not load the installed plug-in: $info"
grep -q "simulated sensor" <<<"$info" || fail "the installed plug-in did not load the installed driver: $info"
read=$(RSNRPZ_SIM_APERTURE_MS=0 "$root/usr/bin/powermeter" read -n 3 2>&1) || fail "installed powermeter read -n 3 failed: $read"
grep -q '^readings  3$' <<<"$read" || fail "read -n 3 did not take 3 readings: $read"

# The completion: what a Tab offers after each of these command lines.
complete_line() {
    bash --norc -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _powermeter
        printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
        complete "$root/usr/share/bash-completion/completions/powermeter" "$@"
}
while IFS='|' read -r words expected; do
    read -ra line <<<"$words"
    [ "${words: -1}" = " " ] && line+=("")
    got=$(complete_line "${line[@]}")
    [ "$got" = "$expected" ] || fail "completion of '$words': '$got', expected '$expected'"
done <<'CASES'
powermeter |--help --version check info plot read trace watch 
powermeter w|watch 
powermeter read --unit |W dBm mW 
powermeter read --format |csv json text 
powermeter info --format |json text 
powermeter read --limit-on |every mean 
powermeter watch --wait-for-sensor f|forever 
powermeter check --l|--live 
powermeter read --con|--continuous 
CASES

[ $failures -eq 0 ] && echo "install: the installed powermeter loads the installed plug-in and driver; completion answers"
exit $((failures > 0))
