#!/bin/sh
# Tells whether this machine runs 32-bit x86 programs, by running one: a
# 93-byte static ELF that only exits. Some kernels have no 32-bit support
# at all; then 32-bit Wine cannot start either. Exit status 0 when it runs;
# otherwise 1, with the reason on stdout.
probe=$(mktemp "${TMPDIR:-/tmp}/probe32.XXXXXX") || exit 1
trap 'rm -f "$probe"' EXIT
# ELF header, one loadable segment at 0x08048000, then the code at its
# entry 0x08048054: mov eax,1 (exit); xor ebx,ebx (status 0); int 0x80.
printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000' >"$probe"
printf '\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000' >>"$probe"
printf '\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000' >>"$probe"
printf '\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010' >>"$probe"
printf '\000\200\004\010\135\000\000\000\135\000\000\000\005\000\000\000' >>"$probe"
printf '\000\020\000\000\270\001\000\000\000\061\333\315\200' >>"$probe"
chmod +x "$probe"
error=$("$probe" 2>&1)
status=$?
[ $status -eq 0 ] && exit 0
error=$(printf '%s' "$error" | tail -n 1 | sed 's/^.*: //')
echo "this machine runs no 32-bit x86 programs (a minimal 32-bit program fails: ${error:-exit status $status})"
exit 1
