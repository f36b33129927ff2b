#!/bin/sh
# require-tools.sh <script name> "<packages to install>" <tool>...
# Exits 2, naming what is missing and what to install, unless every tool
# is on the PATH (or is an executable path).
name=$1
packages=$2
shift 2
missing=""
for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    echo "$name: missing:$missing" >&2
    echo "$name: install $packages" >&2
    exit 2
fi
