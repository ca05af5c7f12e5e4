#!/usr/bin/env bash
# Steps that cannot do their work, on copies of the demo job's company: each is refused (exit 1,
# its reason on stderr) and leaves stored what was there; values out of their domain and texts
# that are not formulas are refused naming where they are.
# Usage: Refusals.sh KVZ DEMO_DB WORKDIR [CASE...]   (no case: all of them)
set -uo pipefail
kvzbin=$(realpath "$1") demo=$(realpath "$2") work=$3
shift 3
[[ -f $demo ]] || { echo "refusals: the demo job's company $demo is missing" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
docs=KvzNet.KvzMod.KvzDocuments appl=KvzNet.KvzDrivers.KvzAppl
failed=0
fail() { echo "FAIL: $case: $*"; printf '%s\n' "$out" | grep -v '^  [A-Z_]' | tail -n 12 | sed 's/^/    /'; failed=1; }
kvz() { "$kvzbin" --db x.db --date 31/12/2026 "$@" </dev/null; }
q() { sqlite3 -separator ' ' x.db "$1"; }
copy="$(dirname "$(realpath "$0")")/CopyCompany.sh"
fresh() { "$copy" "$demo" x.db || exit 1; }
try() { out=$(kvz "$@" 2>&1); rc=$?; }
expect_rc() { [[ $rc == "$1" ]] || fail "exit status $rc, expected $1"; }
said() { grep -qF -- "$1" <<<"$out" || fail "not said: $1"; }
not_said() { ! grep -qF -- "$1" <<<"$out" || fail "said: $1"; }
# The refusal is the step's own line on stderr.
refused() { grep -qF -- "kvz: $1" <<<"$out" || fail "no refusal of $1"; }
stored() { local got; got=$(q "$1"); [[ $got == "$2" ]] || fail "stored \"$got\", expected \"$2\" ($1)"; }
month7="SELECT Formula FROM Kvz_CodExtracontabiliMesi WHERE Esercizio = 2026 AND CodExtracont = 'ADDETTI' AND Mese = 7"

# A text that is no formula is not stored: in the register, in the monthly formulas (alone or
# with another row changed) and in a driver's cost line. A name not known yet is only warned of.
case_formulas() {
  fresh
  local before
  before=$(q "$month7")
  try open $docs.DCodExtracont --find --set CodExtracont=ADDETTI --save --edit "--cell=Mesi:7:Formula=32*(" --save
  expect_rc 1
  refused "--save: Formula non valida: codice ADDETTI, mese 7, Formula \"32*(\""
  stored "$month7" "$before"
  local mensili=(open $docs.BDInsExtracontMensili --set Mese=7
    "--cell=Codici extracontabili:CodiceExtracontabile=ADDETTI:Formula=32*(")
  try "${mensili[@]}" --press "&Salva"
  expect_rc 1
  refused "--press &Salva: Formula non valida: codice ADDETTI, mese 7, Formula \"32*(\""
  stored "$month7" "$before"
  local other="SELECT COUNT(*) FROM Kvz_CodExtracontabiliMesi WHERE Esercizio = 2026 AND Mese = 7 AND Formula = '77'"
  try "${mensili[@]}" "--cell=Codici extracontabili:1:Formula=77" --press "&Salva"
  expect_rc 1
  stored "$month7" "$before"
  stored "$other" "0"
  # Left without an answer to "Le salvo?", a change of month is refused and the form stays.
  try "${mensili[@]}" --set Mese=8
  expect_rc 1
  refused "--set Mese=8: Modifiche non ancora salvate"
  stored "$month7" "$before"
  try open $docs.DCodExtracont --find --set CodExtracont=ADDETTI --save --edit "--cell=Mesi:7:Formula=_NONANCORA*2" --save
  expect_rc 0
  stored "$month7" "_NONANCORA*2"
  local cost="SELECT Formula FROM KvzDriversCosti WHERE ModelloDrivers = 'AFFITTO'"
  before=$(q "$cost")
  try open $appl.KvzDrivers --find --set Modello=AFFITTO --save --edit "--cell=KvzDriversCosti:1:Formula=1000+(" --save
  expect_rc 1
  refused "--save: Formula non valida: riga 1 dei costi, costo AFF, \"1000+(\""
  stored "$cost" "$before"
}

# Steps that showed an error and said "done": each is refused now, and nothing is written.
case_steps() {
  fresh
  try open $docs.BDSelezAssestamento --report-dir nessuna-scheda "--command=Scheda contabile"
  expect_rc 1
  refused "--command Scheda contabile: Scegliere un conto e un mese"
  [[ ! -e nessuna-scheda ]] || fail "a ledger card was written"
  local runs="SELECT COUNT(*) || ':' || ROUND(SUM(Valore), 2) FROM Kvz_Riclassificato WHERE Esercizio = 2026" before
  before=$(q "$runs")
  try open $docs.DRiclassificPianoBase "--set=Dal modello=SP" "--set=Al modello=CE" --run
  expect_rc 1
  refused "--run: Il modello iniziale (SP) è successivo al modello finale (CE)"
  stored "$runs" "$before"
  # A driver's target in a company not in the register, or whose database cannot be opened.
  local company
  kvz open $docs.DAziende --new "--set=Codice azienda=X3" --set Server=. --set Database=/nonexistent/x3 \
    "--set=User ID=u" --save >/dev/null 2>&1 || fail "company X3 not registered"
  for company in NOPE X3; do
    try open $appl.KvzDrivers --find --set Modello=AFFITTO --save --edit --add-row KvzDriversModelli \
      "--cell=KvzDriversModelli:3:Ditta=$company" "--cell=KvzDriversModelli:3:ModelloRiclassific=REPA" --save
    expect_rc 1
    refused "--save: "
    said "Riga 3 dei modelli: l'azienda $company non si raggiunge"
    stored "SELECT COUNT(*) FROM KvzDriversModelli WHERE ModelloDrivers = 'AFFITTO'" "2"
  done
  # The outside values: a company that cannot be reached fails the batch, naming it.
  try open $appl.BDRicalcolaValoriEsterni --run
  expect_rc 1
  refused "--run: "
  said "valori non scritti per le aziende non raggiungibili: X3."
  # The formula editor's "Elimina simbolo" with no symbol chosen.
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    "--dblclick=Righe riclassificazioni:Codice=VP:Formula" "--press=Elimina simbolo"
  expect_rc 1
  refused "--press Elimina simbolo: Selezionare un simbolo."
}

# Numbers as they are meant: both separators, the last the decimal mark; one before exactly
# three digits refused as ambiguous, an amount finer than the cent refused, each naming the
# field; nothing is stored from a refused value.
case_numbers() {
  fresh
  local budget="SELECT ROUND(SUM(ImportoMese), 2) FROM Kvz_BudgetR WHERE Esercizio = 2026 AND ContoKvz = '3001001'
    AND CentroCommessa = '' AND Mese = 3 AND TipoBudget = (SELECT MIN(TipoBudget) FROM Kvz_BudgetR WHERE Esercizio = 2026
    AND ContoKvz = '3001001' AND CentroCommessa = '' AND Mese = 3)" value before
  for value in "1.234,56" "1,234.56"; do
    try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=3001001" "--cell=Righe budget:Mese=3:Importo=$value" --save
    expect_rc 0
    stored "$budget" "1234.56"
  done
  for value in "1.234" "1,234"; do
    try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=3001001" "--cell=Righe budget:Mese=3:Importo=$value" --save
    expect_rc 1
    refused "--cell Righe budget:Mese=3:Importo=$value: Importo: \"$value\" è ambiguo: 1234 o 1.234?"
    stored "$budget" "1234.56"
  done
  for value in "0,001" "1.234,567" "1e-3"; do
    try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=3001001" "--cell=Righe budget:Mese=3:Importo=$value" --save
    expect_rc 1
    refused "--cell Righe budget:Mese=3:Importo=$value: Importo: \"$value\" ha più di 2 decimali"
    stored "$budget" "1234.56"
  done
}

# Values within their domain, each refused naming the field and its range.
case_domains() {
  fresh
  local share="SELECT PercRipartizione FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2026 AND ContoKvz = '2001001'
    ORDER BY CentroCommessa LIMIT 1" before value
  before=$(q "$share")
  for value in 250 -80; do
    try open $docs.BDSelezAssestamento --row "Conti:Conto Kvz=2001001" "--cell=Centri commesse:1:Ripartizione=$value"
    expect_rc 1
    said "è fuori dall'intervallo da 0 a 100."
    stored "$share" "$before"
  done
  local code
  for code in "   " "$(printf 'A\nB')" "$(printf 'A\tB')" "$(printf 'C%.0s' {1..40})"; do
    try open $docs.DAziende --new "--set=Codice azienda=$code" --set Server=. --set Database=x "--set=User ID=u" --save
    expect_rc 1
    stored "SELECT COUNT(*) FROM Kvz_Aziende" "0"
  done
  try open $docs.DAziende --new "--set=Codice azienda=AZ9" "--set=Descrizione=$(printf 'D%.0s' {1..100})" --set Server=. \
    --set Database=x "--set=User ID=u" --save
  expect_rc 1
  said "supera la lunghezza massima di 64 caratteri."
  stored "SELECT COUNT(*) FROM Kvz_Aziende" "0"
  try "$kvzbin" --db x.db --date 31/12/2026 --dialog Mese:=13 open $docs.DModelliRiclassific --find \
    --set ModelloRiclassific=CE --save "--row=Righe riclassificazioni:Codice=CE" --command Esplosione
  out=$("$kvzbin" --db x.db --date 31/12/2026 --dialog Saldo --dialog Mese:=13 --dialog Esercizio:=0 open \
    $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save "--row=Righe riclassificazioni:Codice=CE" \
    --command Esplosione </dev/null 2>&1)
  rc=$?
  expect_rc 1
  not_said "Valore 13"
  try open $docs.BDPropSimboloPBase --set PB_SYMB_MODELLO=CE --set PB_SYMB_NOME_SIMBOLO=MESE13 --press PB_SYMB_WHERE_MESE_CONST_DA \
    --set PB_SYMB_MESE_DA=13 --press PB_SYMB_SEL_SALDO "--set=PB_SYMB_OPE_CONTO=Compreso tra" \
    --set PB_SYMB_CONTO_DA=0201001 --set PB_SYMB_CONTO_A=0201002 --save
  expect_rc 1
  said "13 è fuori dall'intervallo da 1 a 12."
  stored "SELECT COUNT(*) FROM Kvz_AnagSimboli WHERE NomeSimbolo = 'MESE13'" "0"
}

# A month twice in the extra-accounting code's grid: the register names the grid, the row and the month.
# A symbol's name that exists already: the refusal says where the symbol is edited.
case_symbol_exists() {
  fresh
  try open $docs.BDPropSimboloPBase --set PB_SYMB_MODELLO=CE --set PB_SYMB_NOME_SIMBOLO=VENDITE --press OK
  expect_rc 1
  refused "--press OK: Un simbolo con questo nome e' gia' stato registrato come valore da Conti piano base. Per modificarlo: nell'editor di una formula del modello CE, sceglierlo in \"Simboli definiti\" e premere \"Proprieta' del simbolo\"."
}

case_duplicate() {
  fresh
  try open $docs.DCodExtracont --find --set CodExtracont=ADDETTI --save --edit --add-row Mesi "--cell=Mesi:13:Mese=7" --save
  expect_rc 1
  refused "--save: Mesi, riga 13: il mese 7 esiste gia'."
  not_said "Duplicated Key"
  stored "SELECT COUNT(*) FROM Kvz_CodExtracontabiliMesi WHERE Esercizio = 2026 AND CodExtracont = 'ADDETTI'" "12"
}

# Two years compared: each term's model is looked up in its own year, whatever is typed first.
case_two_years() {
  fresh
  q "CREATE TEMP TABLE t AS SELECT * FROM Kvz_RiclassificazioneTesta WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE';
    UPDATE t SET Esercizio = 2025; INSERT INTO Kvz_RiclassificazioneTesta SELECT * FROM t;"
  try open $docs.BDComparazioneRiclassific --set COMPARA_MODELLO_1=CE --set COMPARA_MESE_A_1=12 \
    --set COMPARA_ESERCIZIO_2=2025 --set COMPARA_MODELLO_2=CE --set COMPARA_MESE_A_2=12 --show
  expect_rc 0
  not_said "non esiste"
}

cases=("$@")
((${#cases[@]})) || cases=(formulas steps numbers domains duplicate two_years symbol_exists)
for case in "${cases[@]}"; do
  "case_$case"
  echo "refusals: $case checked"
done
((failed)) && exit 1
echo "refusals: every case was refused as it should"
