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
    "about 1.5 minutes the first time on 2 cores, seconds after"
# make's own percentage lines, one a file (or a library's merged sources),
# show that it moves on.
set +e
cmake --build --preset linux --target powermeter RohdeSchwarzNRPZ simulated_sensor rsnrpz_tracer \
    | sed -u -n -E -e 's/^\[ *([0-9]+)%\] Building [A-Za-z+ ]* object .*\/([^/]+)\.dir\/Unity\/unity_([0-9]+)_cxx\.cxx\.o$/run:   \1% \2, merged sources (part \3)/p' \
                   -e 's/^\[ *([0-9]+)%\] Building [A-Za-z+ ]* object .*\/([^/]+)\.o$/run:   \1% \2/p' \
                   -e 's/^\[ *([0-9]+)%\] Built target (.*)$/run:   \1% built \2/p'
built=${PIPESTATUS[0]}
set -e
[ "$built" -eq 0 ] || exit "$built"
step_done

if [ $# -eq 0 ]; then
    set -- read -n 10
fi
echo "\$ build/linux/bin/powermeter $*"
exec build/linux/bin/powermeter "$@"
