#!/usr/bin/env bash
# Deletes and edits on copies of the demo job's company, each followed by the company's invariants
# (kvz_check): a step that says it is done leaves nothing that belongs to what it removed.
# Usage: LeftBehind.sh KVZ KVZ_CHECK DEMO_DB WORKDIR [CASE...]   (no case: all of them)
set -uo pipefail
here=$(dirname "$(realpath "$0")")
kvzbin=$(realpath "$1") checkbin=$(realpath "$2") demo=$(realpath "$3") work=$4
shift 4
[[ -f $demo ]] || { echo "left-behind: the demo job's company $demo is missing" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
docs=KvzNet.KvzMod.KvzDocuments righe="Righe riclassificazioni"
source "$here/DemoCopySteps.sh"
# The step's exit status, then the invariants of what it left.
checked() {
  local what=$1 expected=${2:-0} faults
  [[ $rc == "$expected" ]] || fail "$what: exit status $rc, expected $expected"
  faults=$("$checkbin" x.db 2>&1) || fail "$what left faults: $(head -n 8 <<<"$faults")"
}

# A model deleted takes its results with it, header and rows.
case_model_delete() {
  fresh
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CEC --save --delete
  checked "the delete of CEC"
  stored "SELECT (SELECT COUNT(*) FROM Kvz_RiclassificatoTesta WHERE ModelloRiclassific = 'CEC') ||
    ':' || (SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CEC')" "0:0"
  # A grouping that bears a deleted model's name keeps its own results.
  q "INSERT INTO Kvz_RiclassificatoTesta (Esercizio, TipoElaborazione, ModelloRiclassific)
     SELECT Esercizio, TipoElaborazione, 'SIN' FROM Kvz_RiclassificatoTesta WHERE ModelloRiclassific = 'CDC';
     INSERT INTO Kvz_CodRaggrupp (CodRaggrupp, Descrizione) VALUES ('SIN', 'Sintesi')"
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=SIN --save --delete
  checked "the delete of SIN"
  stored "SELECT COUNT(*) FROM Kvz_RiclassificatoTesta WHERE ModelloRiclassific = 'SIN'" 1
}

# A model row removed and the model saved: nothing of the row stays, its results included, under
# the model and under the groupings whose models no longer have the code.
case_model_row_delete() {
  fresh
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    --delete-row "$righe:Codice=MOLP" --save
  checked "the row MOLP removed from CE"
  stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CE' AND CodRiclassificato = 'MOLP'" 0
  # Of the grouping CDC: a code only ACQ has takes the grouping's results with it, one its other
  # models have keeps them.
  fresh
  q "CREATE TEMP TABLE r AS SELECT * FROM Kvz_RiclassificazioneRighe WHERE ModelloRiclassific = 'ACQ' AND CodRiclassificato = 'MD';
     UPDATE r SET CodRiclassificato = 'XQ', Posizione = 99; INSERT INTO Kvz_RiclassificazioneRighe SELECT * FROM r;
     CREATE TEMP TABLE x AS SELECT * FROM Kvz_Riclassificato WHERE ModelloRiclassific IN ('ACQ', 'CDC') AND CodRiclassificato = 'MD';
     UPDATE x SET CodRiclassificato = 'XQ'; INSERT INTO Kvz_Riclassificato SELECT * FROM x"
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=ACQ --save --edit \
    --delete-row "$righe:Codice=XQ" --delete-row "$righe:Codice=MD" --save
  checked "the rows XQ and MD removed from ACQ"
  stored "SELECT ModelloRiclassific || ':' || CodRiclassificato || ':' || COUNT(*) FROM Kvz_Riclassificato
    WHERE ModelloRiclassific IN ('ACQ', 'CDC') AND CodRiclassificato IN ('MD', 'XQ') GROUP BY ModelloRiclassific, CodRiclassificato ORDER BY 1" "CDC:MD:12"
}

# A grouping code deleted once confirmed takes the results of the runs by it: its header, and its
# rows where no model bears its code.
case_grouping_delete() {
  fresh
  try --yes open $docs.DCodRaggruppamenti --find --set CodRaggrupp=CDC --save --delete
  checked "the delete of CDC"
  stored "SELECT (SELECT COUNT(*) FROM Kvz_RiclassificatoTesta WHERE ModelloRiclassific = 'CDC') ||
    ':' || (SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CDC')" "0:0"
}

# A row whose code other models' symbols read is removed only once confirmed, naming the readers;
# nobody to answer leaves the model as it was.
case_row_readers() {
  fresh
  local riga="SELECT COUNT(*) FROM Kvz_RiclassificazioneRighe WHERE ModelloRiclassific = 'CE' AND CodRiclassificato = 'RN'"
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    --delete-row "$righe:Codice=RN" --save
  expect_rc 1
  said "La riga RN e' letta dai simboli dei modelli SP"
  stored "$riga" 1
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    --delete-row "$righe:Codice=RN" --save
  checked "the row RN removed from CE"
  stored "$riga" 0
}

# An extra-accounting code that symbols read, deleted once confirmed: its months' uses go, the
# uses its readers' formulas count of it stay while they name it, through their saves and when the
# code is made anew.
case_extra_code_delete() {
  fresh
  local letti="SELECT COALESCE(SUM(ContatoreUtilizzi), 0) FROM Kvz_ContatoriDettaglio
    WHERE TipoCodice % 65536 = 1 AND Codice = 'ADDETTI' AND TipoCodCheUtilizza % 65536 = 3" prima
  prima=$(q "$letti")
  [[ $prima -gt 0 ]] || fail "the demo's formulas do not count ADDETTI: $prima"
  try --yes open $docs.DCodExtracont --find --set CodExtracont=ADDETTI --save --delete
  checked "the delete of ADDETTI"
  stored "$letti" "$prima"
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    --cell "$righe:Codice=CPA:Formula=_RPE/_ADDETTI*2" --save
  checked "CE saved while its symbol ADDETTI reads no code"
  stored "$letti" "$prima"
  try open $docs.DCodExtracont --new --set Codice=ADDETTI --set=Descrizione=Addetti --cell=Mesi:1:Formula=10 --save
  checked "ADDETTI made anew"
}

# A model formula that is no formula is saved with a warning and counts nothing; the row's other
# formulas still count theirs.
case_row_mistyped() {
  fresh
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    --cell "$righe:Codice=VA:Formula=_RVP-_RCE*(" --save
  checked "VA's formula left open"
  stored "SELECT Formula FROM Kvz_RiclassificazioneRighe WHERE ModelloRiclassific = 'CE' AND CodRiclassificato = 'VA'" "_RVP-_RCE*("
  stored "SELECT COUNT(*) FROM Kvz_ContatoriDettaglio WHERE ModelloRiclassific = 'CE' AND CodiceCheUtilizza = 'VA'
    AND FormulaCheUtilizza = 0" 0
}

cases=("$@")
((${#cases[@]})) || cases=(model_delete model_row_delete grouping_delete row_readers extra_code_delete row_mistyped)
for case in "${cases[@]}"; do
  "case_$case"
done
((failed)) && exit 1
echo "nothing was left behind"
