#!/usr/bin/env bash
# Runs a command-line test's command on the test run's PostgreSQL server (KVZ_TEST_PG): each
# company file it names ("x.db", "--db=x.db", "-DDB=x.db") becomes a database PREFIX_x there, a
# copy of a company file ("cmake -E copy a.db b.db") a database made from the other as its
# template, a removal ("cmake -E rm -f x.db ...") a dropped database, and "init" makes the
# database it is given first. The output comes back with each database named by its file again,
# so that the test's own expressions judge it. Without a server it skips (exit 77), under CI=true
# it fails.
# Usage: OnServer.sh PREFIX COMMAND ARGS...
set -uo pipefail
if [[ -z ${KVZ_TEST_PG:-} ]]; then
  echo "KVZ_TEST_PG is not set: no server to run the test on"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi
prefix=$1
shift
base=${KVZ_TEST_PG%%\?*}
server=${base%/*}
sql() { PGOPTIONS="-c client_min_messages=warning" psql "$server/postgres" -XqtA -v ON_ERROR_STOP=1 -c "$1"; }
dbname() {  # the database of a company file: x.db, dir/saldi-mensili.db -> PREFIX_x, PREFIX_saldi_mensili
  local n=${1##*/}
  n=${n%.db}
  n=${n//[^A-Za-z0-9]/_}
  echo "${prefix}_${n,,}"
}
is_db() { [[ $1 =~ ^([^=]*/)?[A-Za-z0-9_.-]+\.db$ ]]; }

# A copy: the target made again from the source, which must have no session meanwhile (a reader
# of it delays the copy, never more than two minutes).
if [[ $(basename "$1") == cmake && ${2:-} == -E && ${3:-} == copy ]] && is_db "${4:-}" && is_db "${5:-}"; then
  from=$(dbname "$4") to=$(dbname "$5")
  sql "DROP DATABASE IF EXISTS $to WITH (FORCE)" >/dev/null || exit 1
  for _ in $(seq 1 240); do
    if out=$(sql "CREATE DATABASE $to TEMPLATE $from" 2>&1); then
      exit 0
    fi
    [[ $out == *"is being accessed by other users"* ]] || { echo "$out"; exit 1; }
    sleep 0.5
  done
  echo "$out"
  exit 1
fi
# A removal: the company files' databases dropped, anything else removed.
if [[ $(basename "$1") == cmake && ${2:-} == -E && ${3:-} == rm ]]; then
  rest=()
  for a in "${@:4}"; do
    if is_db "$a"; then
      sql "DROP DATABASE IF EXISTS $(dbname "$a") WITH (FORCE)" >/dev/null || exit 1
    elif [[ $a != *.db-wal && $a != *.db-shm ]]; then
      rest+=("$a")
    fi
  done
  [[ ${#rest[@]} == 0 || (${#rest[@]} == 1 && ${rest[0]} == -*) ]] || exec "$1" -E rm "${rest[@]}"
  exit 0
fi

args=()
names=()
init=0
for a in "$@"; do
  [[ $a == init ]] && init=1
  if is_db "$a"; then
    names+=("$a")
    args+=("$server/$(dbname "$a")")
  elif [[ $a =~ ^(--db=|-DDB=)(([^=]*/)?[A-Za-z0-9_.-]+\.db)$ ]]; then
    names+=("${BASH_REMATCH[2]}")
    args+=("${BASH_REMATCH[1]}$server/$(dbname "${BASH_REMATCH[2]}")")
  else
    args+=("$a")
  fi
done
# kvz init takes a database that exists on a server: made here when it is missing, of ctype C as
# the README advises for a company.
if ((init)); then
  for n in "${names[@]}"; do
    d=$(dbname "$n")
    [[ -n $(sql "SELECT 1 FROM pg_database WHERE datname = '$d'") ]] || sql "CREATE DATABASE $d TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'" >/dev/null || exit 1
  done
fi
# The output, with each database's address (as given, or as kvz shows it) named by its file.
script=()
for n in "${names[@]}"; do
  d=$(dbname "$n")
  script+=(-e "s#postgresql://[^ ]*/$d\\b#${n##*/}#g")
done
out=$("${args[@]}" 2>&1)
rc=$?
if ((${#script[@]})); then
  printf '%s\n' "$out" | sed "${script[@]}"
else
  printf '%s\n' "$out"
fi
exit $rc
