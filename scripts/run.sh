#!/usr/bin/env bash
# Installs what the build needs, builds everything the README and the docs
# use (the plug-in, the simulated sensor, the tracer and powermeter), and
# takes ten readings. Arguments replace the default ones.
#
# Each step says what it does and how long it usually takes before it
# starts, and how long it took when it ends: a first build runs for minutes
# and would otherwise look stuck.
set -euo pipefail
cd "$(dirname "$0")/.."

step_started=0
step() {
    echo "run: $1 ($2)"
    step_started=$SECONDS
}
step_done() {
    echo "run:   done in $((SECONDS - step_started)) s"
}

step "1/3 installing what is missing with apt-get" "seconds when all is present, 1-3 minutes on a fresh machine"
bash scripts/install-deps.sh run
step_done
step "2/3 configuring build/linux" "a few seconds"
cmake --preset linux -DBUILD_TESTING=OFF --no-warn-unused-cli >/dev/null
step_done
step "3/3 building powermeter, the plug-in, the simulated sensor and the tracer" \
    "about a minute the first time on 2 cores, seconds after"
# One line a finished step: each file (or a library's merged sources) as it
# is compiled and each program or library as it is linked, with how far the
# build has got, so that it shows it moves on. Other status lines go; what
# the compiler says passes as it is.
set +e
cmake --build --preset linux --target powermeter RohdeSchwarzNRPZ simulated_sensor rsnrpz_tracer \
    | sed -u -E -e 's/^\[([0-9]+)\/([0-9]+)\] Building [A-Za-z+ ]* object .*\/([^/]+)\.dir\/Unity\/unity_([0-9]+)_cxx\.cxx\.o$/@\1 \2 \3, merged sources (part \4)/;t' \
                -e 's/^\[([0-9]+)\/([0-9]+)\] Building [A-Za-z+ ]* object .*\/([^/]+)\.o$/@\1 \2 \3/;t' \
                -e 's/^\[([0-9]+)\/([0-9]+)\] Linking [A-Za-z+ ]* .*\/([^/]+)$/@\1 \2 linked \3/;t' \
                -e '/^\[[0-9]+\/[0-9]+\] /d' \
    | awk '/^@/ { done = substr($1, 2); total = $2; $1 = $2 = ""; sub(/^ +/, "")
                  printf "run:   %d%% %s\n", done * 100 / total, $0; fflush(); next }
           { print; fflush() }'
built=${PIPESTATUS[0]}
set -e
[ "$built" -eq 0 ] || exit "$built"
step_done

if [ $# -eq 0 ]; then
    set -- read -n 10
fi
echo "\$ build/linux/bin/powermeter $*"
exec build/linux/bin/powermeter "$@"
