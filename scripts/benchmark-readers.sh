#!/usr/bin/env bash
# How fast, and in how much memory, `powermeter plot` and `powermeter trace`
# read long files: a day's and a week's run (432,000 and 3,024,000 readings
# at one per 0.2 s, CSV and JSON Lines, with 0.5% of the readings failed and
# one 10-minute outage at 18 h) and traces of 620,000 and 3 million records, all made
# from real records of the simulated sensor replicated with advancing times.
#
#   bash scripts/benchmark-readers.sh [POWERMETER] [BASELINE]
#
# POWERMETER defaults to build/linux/bin/powermeter; BASELINE, another
# powermeter (an older build) measured side by side on the same files. Each
# command runs REPEAT times (default 3): the median processor time (user
# and system: on a shared machine the wall clock measures the neighbours
# too) and the largest peak memory (maximum resident set) are printed, and
# the ratio of the baseline's time to this one's. Then each command runs once more under a
# 128 MB limit on its address space, and on /dev/zero and /dev/urandom.
# The files go to build/benchmark-readers (about 1.2 GB); KEEP=1 keeps them.
set -euo pipefail

cd "$(dirname "$0")/.."
powermeter=${1:-build/linux/bin/powermeter}
baseline=${2:-}
repeat=${REPEAT:-3}
work=build/benchmark-readers
bin=$(dirname "$powermeter")
tracer=$bin/tracer/librsnrpz_32.so

for tool in "$powermeter" ${baseline:+"$baseline"} "$tracer"; do
    [ -e "$tool" ] || { echo "benchmark-readers: $tool not found (build first)" >&2; exit 2; }
done
command -v python3 >/dev/null || { echo "benchmark-readers: needs python3" >&2; exit 2; }
mkdir -p "$work/traced"

# ---- Real records: a 200-reading run as CSV, and one as JSON Lines traced.
if [ ! -s "$work/real.csv" ] || [ ! -s "$work/real.jsonl" ] || [ ! -s "$work/traced/real-trace.jsonl" ]; then
    echo "making real runs of 200 readings (about a minute)..."
    rm -f "$work/traced/real-trace.jsonl"
    cp "$bin/libRohdeSchwarzNRPZ.so" "$tracer" "$work/traced/"
    "$powermeter" read -n 200 --format csv -o "$work/real.csv" >/dev/null 2>&1 &
    RSNRPZ_TRACE_DRIVER=$PWD/$bin/librsnrpz_32.so RSNRPZ_TRACE_FILE=$work/traced/real-trace.jsonl \
        "$powermeter" read -n 200 --format json -o "$work/real.jsonl" \
        --plugin "$work/traced/libRohdeSchwarzNRPZ.so" >/dev/null 2>&1
    wait
fi

# ---- The long files, replicated from them.
python3 - "$work" <<'PYTHON'
import json, os, sys
work = sys.argv[1]
pace = 0.2
outage_from, outage_to = 18 * 3600.0, 18 * 3600.0 + 600.0

def utc(seconds):
    # the real run's start, advanced by seconds
    import datetime
    start = datetime.datetime(2026, 12, 11, 6, 0, 0, tzinfo=datetime.timezone.utc)
    t = start + datetime.timedelta(seconds=seconds)
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (t.microsecond // 1000)

with open(os.path.join(work, "real.csv")) as f:
    csv_values = [line.split(",")[3] for line in f.read().splitlines()[1:]]
with open(os.path.join(work, "real.jsonl")) as f:
    records = [json.loads(line) for line in f if line.strip()]
run_record = next(r for r in records if r["type"] == "run")
json_values = [r["dbm"] for r in records if r["type"] == "reading"]

def readings(count):
    """(index, seconds, failed, lost-before) for every reading kept."""
    lost = False
    for i in range(1, count + 1):
        seconds = i * pace + 0.004 * ((i * 7919) % 13) / 13.0
        if outage_from <= seconds < outage_to:
            lost = True
            continue
        yield i, seconds, (i * 2654435761) % 200 == 0, lost
        lost = False

for count, name in ((432000, "day"), (3024000, "week")):
    csv_path = os.path.join(work, f"{name}.csv")
    json_path = os.path.join(work, f"{name}.jsonl")
    if os.path.exists(csv_path) and os.path.exists(json_path):
        continue
    with open(csv_path, "w", newline="") as csv, open(json_path, "w", newline="") as jl:
        csv.write("index,time_utc,time_s,dbm,flag\n")
        run_record["started_utc"] = utc(0.0)
        jl.write(json.dumps(run_record, separators=(",", ":")) + "\n")
        for i, seconds, failed, lost in readings(count):
            if lost:
                jl.write('{"type":"sensor","index":%d,"state":"lost"}\n' % (i - 1))
                jl.write('{"type":"sensor","index":%d,"state":"back","after_s":600.0}\n' % (i - 1))
            dbm = csv_values[i % len(csv_values)]
            csv.write("%d,%s,%.3f,%s,\n" % (i, utc(seconds), seconds, "nan" if failed else dbm))
            value = "null" if failed else "%.6f" % json_values[i % len(json_values)]
            jl.write('{"type":"reading","index":%d,"time_utc":"%s","time_s":%.3f,"dbm":%s,"status":"%s","flag":null}\n'
                     % (i, utc(seconds), seconds, value, "failed" if failed else "ok"))

trace_path = os.path.join(work, "trace.jsonl")
if not os.path.exists(trace_path):
    with open(os.path.join(work, "traced", "real-trace.jsonl")) as f:
        real = [json.loads(line) for line in f if line.strip()]
    span = real[-1]["start_us"] + real[-1]["duration_us"] + 1000
    with open(trace_path, "w") as out:
        seq, copy = 0, 0
        while seq < 3000000:
            for record in real:
                seq += 1
                record = dict(record)
                record["seq"] = seq
                record["start_us"] = record["start_us"] + copy * span
                record["time"] = utc(record["start_us"] / 1e6)[:-1] + "000Z"
                out.write(json.dumps(record, separators=(",", ":")) + "\n")
                if seq == 3000000:
                    break
            copy += 1
PYTHON
[ -s "$work/trace-620k.jsonl" ] || head -n 620000 "$work/trace.jsonl" > "$work/trace-620k.jsonl"

# ---- Time and peak memory.
# measure PROGRAM ARGS...: "median-cpu-seconds peak-MB exit" over REPEAT runs.
measure() {
    local times=() peak=0 code=0 line
    for _ in $(seq "$repeat"); do
        /usr/bin/time -o "$work/time.txt" -f "%U %S %M %x" "$@" >/dev/null 2>&1 || true
        line=$(tail -1 "$work/time.txt")
        times+=("$(awk '{ printf "%.2f", $1 + $2 }' <<<"$line")")
        line=${line#* }
        local kb=${line#* }; kb=${kb%% *}
        code=${line##* }
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    printf '%s %d %s\n' "$median" $((peak / 1024)) "$code"
}

printf '\n%-22s %8s | %8s %7s | %8s %7s | %s\n' "command, file" "MB" "base s" "base MB" "s" "MB" "speed-up"
printf '%-22s %8s | %16s | %16s |\n' "" "(file)" "(cpu s, peak MB)" "(cpu s, peak MB)"
for job in "plot day.csv" "plot day.jsonl" "plot week.csv" "plot week.jsonl" "trace trace-620k.jsonl" \
    "trace trace.jsonl"; do
    command=${job%% *}
    file=$work/${job#* }
    args=("$command" "$file")
    [ "$command" = plot ] && args+=(-o "$work/chart.svg")
    size=$(( $(stat -c %s "$file") / 1000000 ))
    read -r seconds megabytes _ < <(measure "$powermeter" "${args[@]}")
    base="-        -"
    ratio="-"
    if [ -n "$baseline" ]; then
        read -r bseconds bmegabytes _ < <(measure "$baseline" "${args[@]}")
        base=$(printf '%8s %7s' "$bseconds" "$bmegabytes")
        ratio=$(awk -v a="$bseconds" -v b="$seconds" 'BEGIN { printf (b > 0 ? "%.1fx" : "-"), a / b }')
    fi
    printf '%-22s %8s | %s | %8s %7s | %s\n' "$job" "$size" "$base" "$seconds" "$megabytes" "$ratio"
done

# ---- Limits: a 128 MB address space, and input that never ends.
printf '\nunder ulimit -v 131072 (exit codes; 134 would be an abort):\n'
for job in "plot day.csv" "plot day.jsonl" "plot week.csv" "plot week.jsonl" "trace trace.jsonl"; do
    command=${job%% *}
    args=("$command" "$work/${job#* }")
    [ "$command" = plot ] && args+=(-o "$work/chart.svg")
    code=0
    (ulimit -v 131072; "$powermeter" "${args[@]}" >/dev/null 2>&1) || code=$?
    printf '  %-20s exit %s\n' "$job" "$code"
done
printf '\nendless input (at most 10 s each):\n'
for job in "plot /dev/zero" "plot /dev/urandom" "trace /dev/zero"; do
    command=${job%% *}
    args=("$command" "${job#* }")
    [ "$command" = plot ] && args+=(-o "$work/chart.svg")
    start=$(date +%s.%N)
    code=0
    timeout 10 "$powermeter" "${args[@]}" >/dev/null 2>"$work/said.txt" || code=$?
    printf '  %-18s exit %s after %.2f s: %s\n' "$job" "$code" "$(echo "$(date +%s.%N) - $start" | bc)" \
        "$(head -c 100 "$work/said.txt" | tr -c '[:print:]\n' '?' | head -1)"
done
[ "${KEEP:-0}" = 1 ] || rm -f "$work"/day.* "$work"/week.* "$work"/trace.jsonl "$work"/trace-620k.jsonl "$work"/chart.svg "$work/said.txt" "$work/time.txt"
