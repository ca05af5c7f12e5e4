#!/usr/bin/env bash
# The demo job on SQLite and on PostgreSQL side by side, step by step: each round runs the job at
# every scale on both backends, one after the other (the backend that goes first alternates from
# round to round), and the table printed at the end holds each step's median over the rounds, the
# whole job's, and PostgreSQL ÷ SQLite. The load average is printed at the start and the end.
# Usage: bench/demojob-side-by-side.sh KVZ [ROUNDS (3)] [SCALES ("1 25")]
#   e.g. bench/demojob-side-by-side.sh build-rel/bin/kvz 3 "1 25"
# The server is a throwaway cluster of tools/pg-cluster, started here and stopped at the end; the
# companies and logs go to a temporary folder, removed at the end (KVZ_KEEP=1 keeps it).
set -euo pipefail
kvz=$(realpath "$1") rounds=${2:-3} scales=${3:-"1 25"}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kvz-side.XXXXXX")
eval "$("$here/tools/pg-cluster" start kvz_side)"
cleanup() {
  "$here/tools/pg-cluster" stop "$KVZ_PG_CLUSTER" || true
  if [[ ${KVZ_KEEP:-0} == 1 ]]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
server=${KVZ_TEST_PG%/*}

# One job; its steps' times (as the job prints them) go to FILE as "STEP SECONDS" lines, and the
# module's own time in each step (its kvz processes, without the job's checks) to FILE.own.
job() {
  local backend=$1 scale=$2 out=$3 dir=$work/$1-$2 db
  rm -rf "$dir"
  mkdir -p "$dir"
  if [[ $backend == sqlite ]]; then db=$dir/demo.db; else db=$server/demo$scale; fi
  if ! DEMO_SCALE=$scale "$here/tools/demo-job" "$kvz" "$db" 2026 "$dir" >"$dir/job.out" 2>&1; then
    tail -n 20 "$dir/job.out" >&2
    echo "demojob-side-by-side: the job failed on $backend at scale $scale" >&2
    exit 1
  fi
  local section
  for section in "The steps. times" "The module.s time"; do
    sed -n "/^== $section/,/^\$/p" "$dir/job.out" | awk 'NF >= 3 && $2 == "s" { st = $3; sub(/\.$/, "", st); print st, $1 }'
  done | awk -v out="$out" 'seen[$1]++ { print >>(out ".own"); next } { print >>out }'
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq 1 "$rounds"); do
  for s in $scales; do
    if ((r % 2)); then order="sqlite pg"; else order="pg sqlite"; fi
    for b in $order; do job "$b" "$s" "$work/times-$b-$s"; done
  done
  echo "round $r done, load average $(cut -d' ' -f1-3 /proc/loadavg)"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# Medians per step and of the whole job (each round's sum of its steps).
for s in $scales; do
  echo
  echo "scale $s, medians of $rounds rounds (seconds)"
  python3 - "$work/times-sqlite-$s" "$work/times-pg-$s" "$work/times-sqlite-$s.own" "$work/times-pg-$s.own" <<'PY'
import statistics, sys
def read(path):
    steps, rounds = {}, []
    for line in open(path):
        st, sec = line.split()
        steps.setdefault(st, []).append(float(sec))
    n = max(len(v) for v in steps.values())
    totals = [sum(v[r] for v in steps.values() if r < len(v)) for r in range(n)]
    return steps, totals
(sq, sqt), (pg, pgt) = read(sys.argv[1]), read(sys.argv[2])
print(f"{'step':6} {'SQLite':>9} {'PostgreSQL':>11} {'ratio':>7}")
def row(name, a, b):
    ma, mb = statistics.median(a), statistics.median(b)
    print(f"{name:6} {ma:9.2f} {mb:11.2f} {mb / ma if ma else 0:7.2f}")
for st in sq:
    row(st, sq[st], pg.get(st, [0]))
row("job", sqt, pgt)
# The module alone: the job's kvz processes, without its checks (a psql costs some 8 ms more than a sqlite3).
(_, sqo), (_, pgo) = read(sys.argv[3]), read(sys.argv[4])
row("kvz", sqo, pgo)
PY
done
