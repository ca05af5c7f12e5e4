#!/usr/bin/env bash
# Batches that meet a write error or whose commit fails, on copies of the demo job's company: each
# keeps nothing, says so ("… nessuna modifica registrata." / "… non registrata …") and never that
# it ended ("terminat…"), and exits 1; with the fault gone the same batch succeeds and writes.
# The faults: a trigger that refuses one row half-way through the batch's writing; a commit that
# cannot be done (SQLite: the database's journal cannot grow, as on a full disk, which a large
# batch meets before its commit; PostgreSQL: a check the server makes only at the commit); a kill
# at a point of its writing, after which the batch's work is all there or none of it. Then the
# monthly balances' "&Salva" refused the same ways and behind another process's batch: its step is
# refused (exit 1) and nothing is kept.
# Usage: BatchWriteErrors.sh KVZ DEMO_DB WORKDIR [CASE...]              (SQLite)
#        BatchWriteErrors.sh KVZ TEMPLATE WORKDIR pg [CASE...]          (the test run's PostgreSQL
#        server, KVZ_TEST_PG: TEMPLATE is the database the demo job left there)
set -uo pipefail
copy="$(dirname "$(realpath "$0")")/CopyCompany.sh"
kvzbin=$(realpath "$1") demo=$2 work=$3
shift 3
pg=0
if [[ ${1:-} == pg ]]; then
  pg=1
  shift
fi
((pg)) || demo=$(realpath -m "$demo")
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings KVZ_LOG=$work/kvz.log
failed=0
fail() { echo "FAIL: $case: $*"; printf '%s\n' "$out" | tail -n 12 | sed 's/^/    /'; failed=1; }

if ((pg)); then
  if [[ -z ${KVZ_TEST_PG:-} ]]; then
    echo "KVZ_TEST_PG is not set: no server to fail the batches on"
    [[ ${CI:-} == true ]] && exit 1
    exit 77
  fi
  base=${KVZ_TEST_PG%%\?*}
  server=${base%/*}
  name=kvz_batch_errors_$$
  db=$server/$name
  sql() { PGOPTIONS="-c client_min_messages=warning" psql "$1" -XqtA -v ON_ERROR_STOP=1 -F ' ' -c "$2"; }
  [[ $(sql "$server/postgres" "SELECT COUNT(*) FROM pg_database WHERE datname = '$demo'") == 1 ]] ||
    { echo "batch-write-errors: the demo job's database $demo is missing" >&2; exit 1; }
  trap 'sql "$server/postgres" "DROP DATABASE IF EXISTS $name WITH (FORCE)" >/dev/null 2>&1 || true' EXIT
  q() { sql "$db" "$1"; }
  fresh() {
    sql "$server/postgres" "DROP DATABASE IF EXISTS $name WITH (FORCE)" >/dev/null
    sql "$server/postgres" "CREATE DATABASE $name TEMPLATE $demo" >/dev/null
  }
  # refuse TABLE CONDITION: every insert or update of TABLE for which CONDITION (of NEW) holds fails.
  refuse() {
    q "CREATE FUNCTION kvz_test_refuse() RETURNS trigger LANGUAGE plpgsql AS \$\$BEGIN
         IF $2 THEN RAISE EXCEPTION 'riga rifiutata dalla prova'; END IF; RETURN NEW; END\$\$;
       CREATE TRIGGER kvz_test_refuse BEFORE INSERT OR UPDATE ON $1 FOR EACH ROW EXECUTE FUNCTION kvz_test_refuse()"
  }
  allow() { q "DROP TRIGGER kvz_test_refuse ON $1; DROP FUNCTION kvz_test_refuse()"; }
  # A commit after a write to TABLE fails: a check the server makes at the commit.
  commit_fails() {
    q "CREATE FUNCTION kvz_test_commit() RETURNS trigger LANGUAGE plpgsql AS \$\$BEGIN
         RAISE EXCEPTION 'commit rifiutato dalla prova'; END\$\$;
       CREATE CONSTRAINT TRIGGER kvz_test_commit AFTER INSERT OR UPDATE ON $1 DEFERRABLE INITIALLY DEFERRED
         FOR EACH ROW EXECUTE FUNCTION kvz_test_commit()"
  }
  commit_allowed() { q "DROP TRIGGER kvz_test_commit ON $1; DROP FUNCTION kvz_test_commit()"; }
  full() { "$@"; }
else
  [[ -f $demo ]] || { echo "batch-write-errors: the demo job's company $demo is missing" >&2; exit 1; }
  db=x.db
  q() { sqlite3 -separator ' ' x.db "$1"; }
  # The journal folded into the file, so that every write of a batch goes to a journal that starts empty.
  fresh() { "$copy" "$demo" x.db || exit 1; q "PRAGMA wal_checkpoint(TRUNCATE)" >/dev/null; }
  refuse() {
    local w
    for w in INSERT UPDATE; do
      q "CREATE TRIGGER kvz_test_refuse_$w BEFORE $w ON $1 WHEN $2 BEGIN SELECT RAISE(ABORT, 'riga rifiutata dalla prova'); END"
    done
  }
  allow() { q "DROP TRIGGER kvz_test_refuse_INSERT; DROP TRIGGER kvz_test_refuse_UPDATE"; }
  commit_fails() { :; }
  commit_allowed() { :; }
  # As on a full disk: no file the process writes may grow past 4 KiB, so that the journal cannot
  # take a page. The journal's shared index (32 KiB) is made first by another connection, held
  # open meanwhile.
  full() {
    (
      exec 7> >(exec sqlite3 x.db >/dev/null)
      local holder=$!
      echo "SELECT COUNT(*) FROM sqlite_master;" >&7
      local i
      for ((i = 0; i < 300; i++)); do [[ -s x.db-shm ]] && break; sleep 0.1; done
      [[ -s x.db-shm ]] || { echo "FAIL: $case: the journal's index was never made"; exit 1; }
      (ulimit -f 4 && trap '' XFSZ && "$@")
      local rc=$?
      exec 7>&-
      wait "$holder"
      exit "$rc"
    )
  }
fi
kvz() { "$kvzbin" --db "$db" "$@" </dev/null; }
# held COMMAND...: COMMAND while another connection holds the company as a batch does, from before
# COMMAND starts until it ends.
held() {
  (
    if ((pg)); then
      exec 8> >(PGOPTIONS="-c client_min_messages=warning" exec psql "$db" -XqtA >/dev/null)
      echo "SELECT pg_advisory_lock(7743511159401182307);" >&8  # the batches' lock
      local i
      for ((i = 0; i < 300; i++)); do
        [[ $(q "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND granted") != 0 ]] && break
        sleep 0.1
      done
      ((i < 300)) || { echo "FAIL: $case: the company was never held"; exit 1; }
    else
      exec 8> >(exec sqlite3 x.db >/dev/null)
      # The holder waits for the lock: without a timeout its BEGIN fails if it meets the probe
      # below holding the lock for a moment, and the probe then finds the company free forever.
      printf '.timeout 30000\nBEGIN IMMEDIATE;\n' >&8
      local i
      for ((i = 0; i < 300; i++)); do sqlite3 x.db "BEGIN IMMEDIATE; ROLLBACK;" >/dev/null 2>&1 || break; sleep 0.1; done
      ((i < 300)) || { echo "FAIL: $case: the company was never held"; exit 1; }
    fi
    local holder=$!
    "$@"
    local rc=$?
    exec 8>&-
    wait "$holder"
    exit "$rc"
  )
}
# Runs the case's batch, keeping its output in $out and its exit status in $rc.
try() { out=$("$@" 2>&1); rc=$?; }

# ---- the batches: each a function that runs it, the table it writes, a row it writes half-way
# (refused by the trigger) and what it changes -------------------------------------------------
declare -A table cond state
batch_duplicate() { kvz --date 31/12/2026 open KvzNet.KvzMod.KvzBatch.DuplicaContiEsercizio --run; }
table[duplicate]=Kvz_AnagConti
cond[duplicate]="NEW.Esercizio = 2027 AND NEW.ContoKvz = '2001001'"
state[duplicate]="SELECT COUNT(*) FROM Kvz_AnagConti WHERE Esercizio = 2027;
  SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2027"

g="Conti patrimoniali"
batch_assign() {
  kvz --date 31/12/2026 open KvzNet.KvzMod.KvzBatch.AssegnaContoPatrim --add-row "$g" "--cell=$g:1:DalConto=20" \
    "--cell=$g:1:ContoPatrimoniale=0701001" --run
}
table[assign]=Kvz_RaggruppPdC
cond[assign]="NEW.Conto = '2001005'"
state[assign]="SELECT Conto, ContoPatrimoniale FROM Kvz_RaggruppPdC WHERE Conto LIKE '20%' ORDER BY Conto"

batch_grouping() { kvz --date 31/12/2026 open KvzNet.KvzMod.KvzBatch.InitRaggrupPdc --run; }
table[grouping]=Kvz_RaggruppPdC
cond[grouping]="NEW.Conto = '2001005'"
state[grouping]="SELECT COUNT(*) FROM Kvz_RaggruppPdC"
# Accounts of the ledger not grouped yet, early and half-way in the order of the grouping.
prepare_grouping() { q "DELETE FROM Kvz_RaggruppPdC WHERE Conto LIKE '01%' OR Conto LIKE '20%'" >/dev/null; }

batch_drivers() {
  kvz --date 15/01/2027 open KvzNet.KvzDrivers.KvzAppl.CopiaDrivers --set COPIA_DRIVERS_ESERCIZIO=2026 --run
}
# The targets REPA and REPB are models of 2027 too: the copy carries a target only into a year
# that has it.
prepare_drivers() {
  q "INSERT INTO Kvz_RiclassificazioneTesta (Esercizio, ModelloRiclassific, Descrizione, TipoModello)
     SELECT 2027, ModelloRiclassific, Descrizione, TipoModello FROM Kvz_RiclassificazioneTesta
     WHERE Esercizio = 2026 AND ModelloRiclassific IN ('REPA', 'REPB')" >/dev/null
}
table[drivers]=KvzDriversCosti
cond[drivers]="NEW.Esercizio = 2027 AND NEW.ModelloDrivers = 'AFFITTO'"
state[drivers]="SELECT COUNT(*) FROM KvzDriversTesta WHERE Esercizio = 2027;
  SELECT COUNT(*) FROM KvzDriversCosti WHERE Esercizio = 2027; SELECT COUNT(*) FROM Kvz_AnagSimboli WHERE Esercizio = 2027"

codes=$work/codici.txt
batch_codes() {
  kvz --date 31/12/2026 open KvzNet.KvzMod.KvzBatch.ImpCodExtracont "--set=Nome del file da importare:=$codes" --run
}
table[codes]=Kvz_CodExtracontabiliMesi
cond[codes]="NEW.CodExtracont = 'PROVAB'"
state[codes]="SELECT Esercizio, CodExtracont, Mese, Formula FROM Kvz_CodExtracontabiliMesi
  WHERE CodExtracont LIKE 'PROVA%' ORDER BY 1, 2, 3"
# Fixed columns: year, code (26), description (64), month (2), formula.
line() { printf '2026%-26s%-64s%02d%s\n' "$1" "$2" "$3" "$4"; }
{ line PROVAA "Prova A" 1 10; line PROVAA "Prova A" 2 20; line PROVAB "Prova B" 1 30; line PROVAC "Prova C" 1 40; } >"$codes"

batch_run() {
  kvz --date 31/12/2026 open KvzNet.KvzMod.KvzDocuments.DRiclassificPianoBase "--set=Dal modello=CE" \
    "--set=Al modello=CE" --run
}
table[run]=Kvz_Riclassificato
cond[run]="NEW.ModelloRiclassific = 'CE' AND NEW.CodRiclassificato = 'MOL' AND NEW.Mese = 6"
state[run]="SELECT COUNT(*), CAST(ROUND(SUM(Valore) * 100) AS BIGINT) FROM Kvz_Riclassificato
  WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'"
# The stored results moved away from what the run computes, so that a run that keeps its work shows.
prepare_run() { q "UPDATE Kvz_Riclassificato SET Valore = Valore + 1 WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'" >/dev/null; }

# One batch: with no fault (what it writes), then refused half-way, then its commit failing, then
# killed at a point of its writing.
batch_case() {
  local c=$1 before after now n
  fresh
  declare -F "prepare_$c" >/dev/null && "prepare_$c"
  before=$(q "${state[$c]}")
  try "batch_$c"
  [[ $rc == 0 ]] || fail "without a fault: exit status $rc, expected 0"
  after=$(q "${state[$c]}")
  [[ $after != "$before" ]] || fail "without a fault: nothing written, the case shows nothing"
  fresh
  declare -F "prepare_$c" >/dev/null && "prepare_$c"

  refuse "${table[$c]}" "${cond[$c]}" >/dev/null
  try "batch_$c"
  [[ $rc == 1 ]] || fail "a row refused: exit status $rc, expected 1"
  grep -qF "riga rifiutata dalla prova" <<<"$out" || fail "a row refused: the database's error is not shown"
  grep -qF "nessuna modifica registrata." <<<"$out" || fail "a row refused: not said that nothing was kept"
  ! grep -qi "terminat" <<<"$out" || fail "a row refused: said it ended"
  now=$(q "${state[$c]}")
  [[ $now == "$before" ]] || fail "a row refused: kept \"$now\", expected \"$before\""
  allow "${table[$c]}" >/dev/null

  commit_fails "${table[$c]}" >/dev/null
  try full "batch_$c"
  [[ $rc == 1 ]] || fail "the commit failing: exit status $rc, expected 1"
  # A journal that cannot grow may fail a write before the commit: the batch then says it met errors.
  grep -qE "non registrat|nessuna modifica registrata\." <<<"$out" ||
    fail "the commit failing: not said that nothing was registered"
  ! grep -qi "terminat" <<<"$out" || fail "the commit failing: said it ended"
  now=$(q "${state[$c]}")
  [[ $now == "$before" ]] || fail "the commit failing: kept \"$now\", expected \"$before\""
  commit_allowed "${table[$c]}" >/dev/null

  # Killed at a write (KVZ_KILL_AT: before each insert, update, delete or commit, and after each
  # commit): nothing of it, or all of it where the point comes after its commit or is never reached.
  for n in 2 3 40; do
    KVZ_KILL_AT=$n try "batch_$c"
    now=$(q "${state[$c]}")
    if [[ $now == "$after" ]]; then
      fresh
      declare -F "prepare_$c" >/dev/null && "prepare_$c"
    elif [[ $now != "$before" ]]; then
      fail "killed at point $n (exit status $rc): kept \"$now\", neither before nor after"
    elif [[ $rc == 0 ]]; then
      fail "killed at point $n: ended well and wrote nothing"
    fi
  done
}

# ---- the monthly balances' "&Salva" ---------------------------------------------------------------
saldi() {
  kvz --date 15/12/2026 open KvzNet.KvzMod.KvzBatch.InsSaldiMensili --press INS_SAL_TIPO_CONTO_PATRIM \
    --press "&Interroga" --set INS_SAL_MESE=3 --cell "Conti:Conto Kvz=0101001:SaldoContabile=1234" --press "&Salva"
}
balance="SELECT r.SaldoContabile FROM Kvz_PianoBaseR r JOIN Kvz_PianoBaseT t ON t.IDPianoBase = r.IDPianoBase
  WHERE t.Esercizio = 2026 AND t.ContoKvz = '0101001' AND t.CentroCommessa = '' AND r.Mese = 3"
saldi_refused() {  # saldi_refused WHY [RUNNER...]
  local why=$1 before now
  shift
  try "$@" saldi
  [[ $rc == 1 ]] || fail "$why: exit status $rc, expected 1"
  grep -qF -- "--press &Salva: done." <<<"$out" && fail "$why: the step said done"
  now=$(q "$balance")
  [[ $now != "1234.0" && $now != 1234 ]] || fail "$why: the balance was kept"
}
case_balances() {
  fresh
  local before
  before=$(q "$balance")
  refuse Kvz_PianoBaseR "NEW.Mese = 3" >/dev/null
  saldi_refused "a row refused"
  grep -qF "Saldi non salvati: nessuna modifica registrata." <<<"$out" || fail "a row refused: not said"
  allow Kvz_PianoBaseR >/dev/null
  commit_fails Kvz_PianoBaseR >/dev/null
  saldi_refused "the commit failing" full
  commit_allowed Kvz_PianoBaseR >/dev/null
  # Another process's batch holds the company past the time a batch waits for it (SQLite: the write
  # lock, 5 s; PostgreSQL: the batches' lock, 30 s).
  saldi_refused "the company held" held
  grep -qF "elaborazione in corso di un altro utente" <<<"$out" || fail "the company held: not said by whom"
  try saldi
  [[ $rc == 0 ]] || fail "without a fault: exit status $rc, expected 0"
  [[ $(q "$balance") != "$before" ]] || fail "without a fault: the balance was not saved"
}

cases=("$@")
((${#cases[@]})) || cases=(duplicate assign grouping drivers codes run balances)
for case in "${cases[@]}"; do
  if [[ $case == balances ]]; then
    case_balances
  else
    batch_case "$case"
  fi
done
((failed)) && exit 1
echo "every batch that met a fault kept nothing and said so"
