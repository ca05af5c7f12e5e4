#!/usr/bin/env bash
# The reclassification run on copies of the demo job's company, where something it needs cannot be
# had: each case says what failed, exits 1 and leaves stored what it says it leaves.
# Usage: RunFailures.sh KVZ DEMO_DB WORKDIR [CASE...]   (no case: all of them)
set -uo pipefail
kvzbin=$(realpath "$1") demo=$(realpath "$2") work=$3
shift 3
[[ -f $demo ]] || { echo "run-failures: the demo job's company $demo is missing" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
docs=KvzNet.KvzMod.KvzDocuments appl=KvzNet.KvzDrivers.KvzAppl righe="Righe riclassificazioni"
failed=0
fail() { echo "FAIL: $case: $*"; printf '%s\n' "$out" | grep -v '^  [A-Z_]' | tail -n 12 | sed 's/^/    /'; failed=1; }
kvz() { "$kvzbin" --db x.db --date 31/12/2026 "$@" </dev/null; }
q() { sqlite3 -separator ' ' x.db "$1"; }
copy="$(dirname "$(realpath "$0")")/CopyCompany.sh"
fresh() { "$copy" "$demo" x.db || exit 1; }
# Runs kvz, keeping its output in $out and its exit status in $rc.
try() { out=$(kvz "$@" 2>&1); rc=$?; }
expect_rc() { [[ $rc == "$1" ]] || fail "exit status $rc, expected $1"; }
said() { grep -qF -- "$1" <<<"$out" || fail "not said: $1"; }
said_once() { [[ $(grep -cF -- "$1" <<<"$out") == 1 ]] || fail "not said once: $1"; }
not_said() { ! grep -qF -- "$1" <<<"$out" || fail "said: $1"; }
# The stored figure, as QUERY prints it, against what is expected.
stored() { local got; got=$(q "$1"); [[ $got == "$2" ]] || fail "stored \"$got\", expected \"$2\" ($1)"; }
run_all() {
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 \
    --set RCL_PBASE_MESE=12 --set RCL_PBASE_TUTTI_MOD=Si "$@" --run
}
# The rent's shares over the year, model by model.
shares="SELECT ModelloRiclassific || ':' || ROUND(SUM(Valore), 2) || ':' || COUNT(*) FROM Kvz_Riclassificato
  WHERE Esercizio = 2026 AND CodRiclassificato = 'RIB' GROUP BY ModelloRiclassific ORDER BY ModelloRiclassific"
# Written in the table: the driver's form refuses a formula that does not parse.
rent_formula() {
  q "UPDATE KvzDriversCosti SET Formula = '$1' WHERE Esercizio = 2026 AND ModelloDrivers = 'AFFITTO'"
}

# A driver's cost formula that cannot be evaluated: the driver is named with its line and the
# reason, its shares stay as the last run with the drivers left them.
case_driver_cost() {
  local formula reason
  for formula in "1000+(" "_AFFITTONE"; do
    fresh
    rent_formula "$formula"
    run_all --set CALCOLA_DRIVERS=Si
    expect_rc 1
    reason="Operando mancante"
    [[ $formula == _* ]] && reason="Il simbolo AFFITTONE non esiste"
    said_once "Driver AFFITTO, costo AFF: la formula \"$formula\" non si può calcolare"
    said "$reason"
    said "Riclassificazione terminata con errori: driver non ricalcolato, quote e righe di tipo 9 come prima: AFFITTO (costo AFF)."
    stored "$shares" $'REPA:3000.0:12\nREPB:9000.0:12'
  done
}

# A row of kind 9 of a target that cannot be evaluated: the same, naming the model and the row;
# neither the shares nor the row's stored figures change.
case_driver_row() {
  fresh
  q "INSERT INTO Kvz_RiclassificazioneRighe (Esercizio, ModelloRiclassific, CodRiclassificato, Posizione, Descrizione,
      Formula, TipoRiga) VALUES (2026, 'REPA', 'TOT', 3, 'Totale', '5', 984088585)"
  run_all --set CALCOLA_DRIVERS=Si
  expect_rc 0
  q "UPDATE Kvz_RiclassificazioneRighe SET Formula = '_RRIB*(' WHERE ModelloRiclassific = 'REPA' AND CodRiclassificato = 'TOT'"
  run_all --set CALCOLA_DRIVERS=Si
  expect_rc 1
  said_once "Driver AFFITTO, modello REPA riga TOT: la formula \"_RRIB*(\" non si può calcolare"
  said "AFFITTO (modello REPA riga TOT)."
  stored "$shares" $'REPA:3000.0:12\nREPB:9000.0:12'
  stored "SELECT COUNT(*), COALESCE(SUM(Valore), 0) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'REPA'
    AND CodRiclassificato = 'TOT'" "12 60.0"
}

# CE's symbol NAME copied into model M2 as NEW, of another COMPANY (its definition in TABLE,
# changed by SET), and M2's row read by FORMULA.
other_company_symbol() { # TABLE NAME NEW COMPANY SET FORMULA
  q "INSERT INTO Kvz_AnagSimboli SELECT Esercizio, 'M2', '$3', TipoSimbolo, DataCreazione, DataUltModifica, 1, '$4'
      FROM Kvz_AnagSimboli WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND NomeSimbolo = '$2';
    CREATE TEMP TABLE d AS SELECT * FROM $1 WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND NomeSimbolo = '$2';
    UPDATE d SET ModelloRiclassific = 'M2', NomeSimbolo = '$3'$5;
    INSERT INTO $1 SELECT * FROM d;
    UPDATE Kvz_RiclassificazioneRighe SET Formula = '$6', FormulaBudgetA = '', FormulaBudgetB = '', FormulaBudgetC = ''
      WHERE ModelloRiclassific = 'M2'"
}

# A base-plan symbol of another company whose database cannot be opened (or that is not in the
# register): the row that reads it cannot be evaluated, and the run names the company and the row.
case_company() {
  local company
  for company in X3 NOPE; do
    fresh
    kvz open $docs.DAziende --new "--set=Codice azienda=X3" --set Server=. --set Database=/nonexistent/x3 \
      "--set=User ID=u" --save >/dev/null 2>&1 || fail "company X3 not registered"
    kvz open $docs.DModelliRiclassific --new --set ModelloRiclassific=M2 --set Descrizione=Altra --add-row "$righe" \
      "--cell=$righe:1:Codice=A" "--cell=$righe:1:Formula=1" --save >/dev/null 2>&1 || fail "model M2 not saved"
    other_company_symbol Kvz_SimboliPianoBase VENDITE XV3 "$company" "" "_XV3 + 1"
    try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 \
      --set RCL_PBASE_MESE=12 --set RCL_PBASE_MODELLO=M2 --run
    expect_rc 1
    said "Il simbolo XV3 legge l'azienda $company, il cui database non si può aprire."
    said "Riclassificazione terminata con errori: 1 formula non calcolabile, lasciata a 0 in 1 riga: modello M2 riga A (Formula)."
    stored "SELECT COUNT(*), SUM(Valore) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'M2' AND CodRiclassificato = 'A'" \
      "12 0.0"
  done
}

# A reclassified-code symbol of another company is that company's figure, as its run stored it
# (its formula evaluated here would read this company's symbols); where that company has no
# results of the model, the row cannot be evaluated and the run names it.
case_other_company_code() {
  fresh
  "$copy" "$demo" az02.db || exit 1
  sqlite3 az02.db "UPDATE Kvz_Riclassificato SET Valore = 2 * Valore WHERE ModelloRiclassific = 'CE'"
  q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, DataSource) VALUES ('AZ02', 'Altra azienda', 'az02')"
  kvz open $docs.DModelliRiclassific --new --set ModelloRiclassific=M2 --set Descrizione=Altra --add-row "$righe" \
    "--cell=$righe:1:Codice=A" "--cell=$righe:1:Formula=1" --save >/dev/null 2>&1 || fail "model M2 not saved"
  other_company_symbol Kvz_SimboliCodRiclassif RVA XRVA AZ02 ", ValoreModelloSymb = 0, ValoreModello = 'CE'" _XRVA
  local va="SELECT ROUND(SUM(Valore), 2) FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND Mese = 1 AND
    ModelloRiclassific = 'CE' AND CodRiclassificato = 'VA'" m2="SELECT COUNT(*) || ' ' || ROUND(SUM(Valore), 2)
    FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'M2' AND CodRiclassificato = 'A' AND Mese = 1"
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 \
    --set RCL_PBASE_MESE=12 --set RCL_PBASE_MODELLO=M2 --run
  expect_rc 0
  stored "$m2" "1 $(sqlite3 az02.db "$va")"
  sqlite3 az02.db "DELETE FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CE'"
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 \
    --set RCL_PBASE_MESE=12 --set RCL_PBASE_MODELLO=M2 --run
  expect_rc 1
  said "Il simbolo XRVA legge i risultati del modello CE dell'azienda AZ02, che non ne ha nell'esercizio 2026"
  said "modello M2 riga A (Formula)."
  stored "$m2" "1 0.0"
}

# A model that others read: deleting it asks first, naming who reads it, and without an answer
# nothing goes. Once it is gone, a result symbol over it fails the run, and so does a driver
# whose target it was; a driver cannot be saved with a target that is no model of the year.
case_deleted_model() {
  fresh
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --delete
  expect_rc 1
  said "Cancellare il modello CE dell'esercizio 2026 con i suoi risultati? I simboli dei modelli "
  said "CDCCOM, SIN, SP leggono i suoi risultati"
  said "kvz: no answer, the question is cancelled"
  stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CE'" 180
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --delete
  expect_rc 0
  stored "SELECT COUNT(*) FROM Kvz_RiclassificazioneTesta WHERE ModelloRiclassific = 'CE'" 0
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 \
    --set RCL_PBASE_MESE=12 --set RCL_PBASE_MODELLO=SP --run
  expect_rc 1
  said "Il simbolo UTILE legge il modello CE, che non esiste nell'esercizio 2026."
  said "Riclassificazione terminata con errori: 8 formule non calcolabili, lasciate a 0 in 2 righe: modello SP riga UT"

  # Deleted, REPA is taken out of AFFITTO's targets: the rent goes whole to REPB.
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=REPA --save --delete
  expect_rc 1
  said "Cancellare il modello REPA dell'esercizio 2026 con i suoi risultati? I drivers AFFITTO lo hanno tra i modelli di destinazione: ne sara' tolto."
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=REPA --save --delete
  expect_rc 0
  stored "SELECT COUNT(*) FROM KvzDriversModelli WHERE ModelloRiclassific = 'REPA'" 0
  run_all --set CALCOLA_DRIVERS=Si
  stored "$shares" "REPB:12000.0:12"
  # A target that is no model, in data saved before: the run fails naming the driver.
  q "INSERT INTO KvzDriversModelli (Esercizio, ModelloDrivers, Ditta, EsercizioRiclassific, ModelloRiclassific)
     VALUES (2026, 'AFFITTO', '', 2026, 'REPA')" >/dev/null
  run_all --set CALCOLA_DRIVERS=Si
  expect_rc 1
  said_once "Driver AFFITTO: il modello REPA non esiste nell'esercizio 2026; il driver non è stato ricalcolato."
  said "AFFITTO (modello REPA inesistente)."
  stored "$shares" "REPB:12000.0:12"

  try open $appl.KvzDrivers --new --set Modello=D2 "--set=Codice drivers=MQ" --add-row KvzDriversModelli \
    "--cell=KvzDriversModelli:1:ModelloRiclassific=REPB" --add-row KvzDriversModelli \
    "--cell=KvzDriversModelli:2:ModelloRiclassific=MA" --save
  expect_rc 1
  said "Riga 2 dei modelli: il modello MA non esiste nell'esercizio 2026."
  stored "SELECT COUNT(*) FROM KvzDriversTesta WHERE ModelloDrivers = 'D2'" 0
}

# Models of kind "Per commessa" and "Per centro di costo" whose rows are split run only by their
# grouping: a run of all models leaves them out, saying so once, and one chosen alone is refused;
# either way their results stay the grouping run's.
case_split_models() {
  fresh
  local centre="SELECT ROUND(SUM(Valore), 2) || ':' || COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'ACQ'
    AND CodRiclassificato IN ('PE', 'QA')" before
  before=$(q "$centre")
  run_all
  expect_rc 0
  said_once "lasciati fuori da questa elaborazione: ACQ, AMM, COM, DIR, MAG, MAN, MKT, PRD, QUA, RSV (raggruppamento CDC); C25003"
  said "Riclassificazione terminata."
  stored "$centre" "$before"
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 \
    --set RCL_PBASE_MESE=12 --set RCL_PBASE_MODELLO=ACQ --run
  expect_rc 1
  said "elaborazione rifiutata: ACQ (raggruppamento CDC)."
  stored "$centre" "$before"
}

# An extra-accounting code's month whose formula cannot be evaluated (stored before the register
# refused such texts): the run names that code and month, not only the row that reads the code.
case_code_formula() {
  fresh
  q "UPDATE Kvz_CodExtracontabiliMesi SET Formula = '32*(' WHERE Esercizio = 2026 AND CodExtracont = 'ADDETTI' AND Mese = 7"
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 \
    --set RCL_PBASE_MESE=12 --set RCL_PBASE_MODELLO=CE --run
  expect_rc 1
  said_once "Codice extracontabile ADDETTI, esercizio 2026, mese 7: la formula \"32*(\" non si può calcolare: "
}

cases=("$@")
((${#cases[@]})) || cases=(driver_cost driver_row company other_company_code deleted_model split_models code_formula)
for case in "${cases[@]}"; do
  "case_$case"
  echo "run-failures: $case checked"
done
((failed)) && exit 1
echo "run-failures: every case failed as it should"
