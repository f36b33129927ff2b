#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, as root.
#   install-deps.sh run   - enough to build and run on Linux
#   install-deps.sh package - that, and what the Debian package's man page and
#                           dependencies are made with (help2man, dpkg-dev)
#   install-deps.sh windows-package - that, and the MinGW-w64 cross compilers
#                           the Windows zips are built with
#   install-deps.sh test  - everything the full test suite uses: both MinGW-w64
#                           cross compilers, 64-bit Wine and 32-bit Wine (which
#                           installs everywhere but runs only where the kernel
#                           runs 32-bit programs)
set -euo pipefail

profile=${1:-test}
packages=(cmake ninja-build make g++ libcli11-dev rapidjson-dev)
if [ "$profile" = package ] || [ "$profile" = test ]; then
    packages+=(help2man dpkg-dev)
fi
if [ "$profile" = windows-package ]; then
    packages+=(g++-mingw-w64-i686 g++-mingw-w64-x86-64)
fi
if [ "$profile" = test ]; then
    # python3 runs the docs' examples, tmux captures the watch screens they show,
    # rsvg-convert renders the charts the tests make.
    packages+=(python3 tmux libgtest-dev clang libclang-rt-14-dev clang-tidy cppcheck valgrind librsvg2-bin libbenchmark-dev
               g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$profile" = test ]; then
    dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
echo "install-deps: done"
