#!/usr/bin/env bash
# Work whose COMMIT the server carries out but whose answer never comes back (a relay cuts the
# connection once the COMMIT went): kvz cannot know whether it was stored, and must say so ("non si
# sa se le modifiche sono state salvate"), never that nothing was saved; exit 1. Each case then
# finds the work stored. The cases: the codes' import (a batch), a new budget code (a register's
# save), a run (a batch of many statements in one commit).
# Usage: CommitInDoubt.sh KVZ TEMPLATE YEAR   (TEMPLATE: the demo job's database on KVZ_TEST_PG)
set -euo pipefail
if [[ -z ${KVZ_TEST_PG:-} ]]; then
  echo "KVZ_TEST_PG is not set: no server to lose a commit's answer on"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi
kvz=$1 template=$2 year=$3
here=$(dirname "$(realpath "$0")")
source "$here/StopsSaid.sh"
base=${KVZ_TEST_PG%%\?*}
server=${base%/*}
hostport=${server#*@}
host=${hostport%:*} port=${hostport#*:}
user=${server#postgresql://}
user=${user%%@*}
name=kvz_in_doubt_$$
work=$(mktemp -d /tmp/kvz-in-doubt.XXXXXX)
export KVZ_SETTINGS_DIR=$work/settings KVZ_LOG=$work/kvz.log
sql() { PGOPTIONS="-c client_min_messages=warning" psql "$server/$name" -XqtA -v ON_ERROR_STOP=1 -c "$1"; }
admin() { PGOPTIONS="-c client_min_messages=warning" psql "$server/postgres" -XqtA -v ON_ERROR_STOP=1 -c "$1" >/dev/null; }
relay_pid=
cleanup() {
  [[ -z $relay_pid ]] || kill "$relay_pid" 2>/dev/null || true
  admin "DROP DATABASE IF EXISTS $name WITH (FORCE)" 2>/dev/null || true
  rm -rf "$work"
}
on_exit cleanup
fail() { echo "FAIL: $*"; exit 1; }
fresh() {
  admin "DROP DATABASE IF EXISTS $name WITH (FORCE)"
  local try
  for try in {1..40}; do
    admin "CREATE DATABASE $name TEMPLATE $template" 2>/dev/null && return
    sleep 0.5
  done
  admin "CREATE DATABASE $name TEMPLATE $template"
}
# relay ARM_TEXT: a relay that loses the answer to the first COMMIT after ARM_TEXT; kvz reaches
# the server through it, at $through.
relay() {
  if [[ -n $relay_pid ]]; then
    kill "$relay_pid" 2>/dev/null || true
    wait "$relay_pid" 2>/dev/null || true
  fi
  local listen=
  # Made here: the relay's shell opens it only once it runs, maybe after the first look below.
  : >"$work/relay.out"
  python3 "$here/CommitRelay.py" "$host" "$port" "$1" >"$work/relay.out" 2>&1 &
  relay_pid=$!
  for _ in {1..300}; do
    listen=$(sed -n 's/^listening //p' "$work/relay.out")
    [[ -n $listen ]] && break
    sleep 0.1
  done
  [[ -n $listen ]] || fail "the relay did not start: $(cat "$work/relay.out")"
  through="host=127.0.0.1 port=$listen user=$user dbname=$name sslmode=disable"
}
# in_doubt WHAT: the last kvz said its work is in doubt, exit 1, and never that nothing was saved.
in_doubt() {
  [[ $rc == 1 ]] || fail "$1: exit status $rc, expected 1:"$'\n'"$out"
  grep -q "non si sa se le modifiche sono state salvate" <<<"$out" || fail "$1: not said to be in doubt:"$'\n'"$out"
  ! grep -qE "nessuna modifica salvata|non registrata: nessuna|nessuna delle .* righe" <<<"$out" ||
    fail "$1: said to keep nothing:"$'\n'"$out"
  echo "$1: in doubt, as said"
}
try() { set +e; out=$("$kvz" --db "$through" --date "31/12/$year" "$@" </dev/null 2>&1); rc=$?; set -e; }

fresh
codes=$work/codici.txt
line() { printf '%s%-26s%-64s%02d%s\n' "$year" "$1" "$2" "$3" "$4"; }
{ line DUBBIO "Codice in dubbio" 1 10; line DUBBIO "Codice in dubbio" 2 20; } >"$codes"
relay "DUBBIO"
try open KvzNet.KvzMod.KvzBatch.ImpCodExtracont "--set=Nome del file da importare:=$codes" --run
in_doubt "the codes' import"
[[ $(sql "SELECT COUNT(*) FROM kvz_codextracontabilimesi WHERE codextracont = 'DUBBIO' AND formula <> ''") == 2 ]] ||
  fail "the import's months were not stored"

relay "NUOVOBDG"
try open KvzNet.KvzMod.KvzDocuments.DCodBudget --new --set "Codice budget=NUOVOBDG" --set Descrizione=Prova --save
in_doubt "a new budget code"
[[ $(sql "SELECT COUNT(*) FROM kvz_codicibudget WHERE codicebudget = 'NUOVOBDG'") == 1 ]] ||
  fail "the budget code was not stored"

relay "KVZ_RICLASSIFICATO"
try open KvzNet.KvzMod.KvzDocuments.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=$year --set RCL_PBASE_DAL_MESE=1 \
  --set RCL_PBASE_MESE=12 --set RCL_PBASE_SEL_PER_CODICE=Si --set RCL_PBASE_TUTTI_MOD=No --set RCL_PBASE_MODELLO=CE \
  --set RCL_PBASE_MODELLO_A=CE --run
in_doubt "a run"
echo "every commit whose answer was lost was said to be in doubt"
