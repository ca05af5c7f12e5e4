#!/usr/bin/env bash
# Rows that read themselves, and a chain of rows deeper than the nesting allows, through kvz on a
# new company. The model's save warns of each cycle, naming its rows; the run leaves the rows of a
# cycle at 0, names them with the formulas it could not evaluate and exits 1. Of the chain only the
# rows nested beyond 300 levels stop: the first row within the bound and all after it are computed.
# The checker finds the company clean afterwards: a cycle's rows are not expected to hold a figure.
# Usage: RowCycles.sh KVZ KVZ_CHECK DIR [pg]   (pg: on the test run's PostgreSQL server, KVZ_TEST_PG)
set -uo pipefail
kvz=$1 check=$2 dir=$3 pg=${4:-}
mkdir -p "$dir"
export KVZ_SETTINGS_DIR=$dir/settings
if [[ $pg == pg ]]; then
  if [[ -z ${KVZ_TEST_PG:-} ]]; then
    echo "KVZ_TEST_PG is not set: no server to run the cycles on"
    [[ ${CI:-} == true ]] && exit 1
    exit 77
  fi
  base=${KVZ_TEST_PG%%\?*}
  server=${base%/*}
  name=kvz_row_cycles_$$
  db=$server/$name
  sql() { PGOPTIONS="-c client_min_messages=warning" psql "$1" -XqtA -v ON_ERROR_STOP=1 -F ' ' -c "$2"; }
  sql "$server/postgres" "DROP DATABASE IF EXISTS $name WITH (FORCE)" || exit 1
  sql "$server/postgres" "CREATE DATABASE $name" || exit 1
  trap 'sql "$server/postgres" "DROP DATABASE IF EXISTS $name WITH (FORCE)" >/dev/null 2>&1 || true' EXIT
  q() { sql "$db" "$1"; }
else
  db=$dir/cycles.db
  rm -f "$db" "$db"-wal "$db"-shm
  q() { sqlite3 -separator ' ' "$db" "$1"; }
fi

failed=0 out= rc=0 case=init
fail() { echo "FAIL: $case: $*"; printf '%s\n' "$out" | grep -v '^  [A-Z_]' | tail -n 12 | sed 's/^/    /'; failed=1; }
try() { out=$("$kvz" --db "$db" --date 15/12/2026 "$@" </dev/null 2>&1); rc=$?; }
expect_rc() { [[ $rc == "$1" ]] || fail "exit status $rc, expected $1"; }
said() { grep -qF -- "$1" <<<"$out" || fail "not said: $1"; }
said_once() { [[ $(grep -cF -- "$1" <<<"$out") == 1 ]] || fail "not said once: $1"; }
not_said() { ! grep -qF -- "$1" <<<"$out" || fail "said: $1"; }
stored() { local got; got=$(q "$1"); [[ $got == "$2" ]] || fail "stored \"$got\", expected \"$2\" ($1)"; }
g="Righe riclassificazioni"
# A new model MODEL of rows given as CODE=FORMULA, saved from its form.
save_model() {
  local model=$1 i=0 code
  shift
  local args=(open KvzNet.KvzMod.KvzDocuments.DModelliRiclassific --new --set "ModelloRiclassific=$model"
    --set "Descrizione=Modello $model")
  for row in "$@"; do
    code=${row%%=*}
    ((++i))
    args+=(--add-row "$g" "--cell=$g:$i:Codice=$code" "--cell=$g:$i:Descrizione=Riga $code"
      "--cell=$g:$i:Formula=${row#*=}")
  done
  try "${args[@]}" --save
}
run_model() {
  try open KvzNet.KvzMod.KvzDocuments.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 \
    --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE="$2" --set RCL_PBASE_MODELLO="$1" --run
}
# Code, count and sum of the model's results in the months, by code: the query.
figures() {
  echo "SELECT CodRiclassificato || ':' || COUNT(*) || ':' || CAST(SUM(Valore) AS INTEGER) FROM Kvz_Riclassificato
     WHERE Esercizio = 2026 AND ModelloRiclassific = '$1' $2 GROUP BY CodRiclassificato ORDER BY CodRiclassificato"
}

"$kvz" init "$db" >/dev/null 2>&1 || { echo "FAIL: the company could not be made"; exit 1; }

case=cycles
save_model CYC "F=_RF+1" "A=_RB+1" "B=_RA*2" "X=5"
expect_rc 0
said "Attenzione: le righe F > F si leggono a vicenda (ricorsivita'): la riclassificazione non le può calcolare."
said "Attenzione: le righe A > B > A si leggono a vicenda (ricorsivita')"
run_model CYC 12
expect_rc 1
said "Ricorsivita' trovata sul simbolo _RF."
said "Riclassificazione terminata con errori: 12 formule non calcolabili, lasciate a 0 in 3 righe: modello CYC riga F (Formula, Budget A, Budget B, Budget C); modello CYC riga A (Formula, Budget A, Budget B, Budget C); modello CYC riga B (Formula, Budget A, Budget B, Budget C)."
not_said "Riclassificazione terminata."
stored "$(figures CYC "")" $'A:12:0\nB:12:0\nF:12:0\nX:12:60'

case=chain
# X0001..X0400, each reading the next: Xi nests 401 - i formulas, so X0001..X0099 are beyond the
# bound and X0100 is on it.
rows=()
for i in $(seq 1 400); do
  ((i < 400)) && rows+=("$(printf 'X%04d=_RX%04d+1' "$i" $((i + 1)))") || rows+=("X0400=1")
done
save_model CHN "${rows[@]}"
expect_rc 0
run_model CHN 2
expect_rc 1
said_once "Simboli annidati troppo in profondita' ("
said "Riclassificazione terminata con errori: 396 formule non calcolabili, lasciate a 0 in 99 righe: modello CHN riga X0001 (Formula, Budget A, Budget B, Budget C);"
said "; e altre 94 righe."
stored "$(figures CHN "AND CodRiclassificato IN ('X0001', 'X0099', 'X0100', 'X0101', 'X0300', 'X0400')")" \
  $'X0001:2:0\nX0099:2:0\nX0100:2:602\nX0101:2:600\nX0300:2:202\nX0400:2:2'
stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CHN' AND Valore = 0" 198

case=checker
out=$("$check" "$db" --results all --months 1-2 2>&1)  # the last run, of CHN, was of January and February
rc=$?
expect_rc 0

((failed)) && exit 1
echo "row-cycles: the cycles were warned of and failed the run, the chain stopped beyond the bound only"
