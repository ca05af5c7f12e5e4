#!/usr/bin/env bash
# kvz_check on a copy of the demo job's company after runs of every data kind, by code and by
# grouping, with a model whose rows read the symbols the demo has none of: extra-accounting codes
# of a fixed month and averaged, a base-plan and a result symbol read one row at a time, LIKE and
# month operators, and another company's results, base plan (with LIKE and month operators too)
# and codes (a copy of the company, registered in its folder). Every stored figure is compared and none is off; a figure raised by 1 is named.
# Usage: ResultsEveryKind.sh KVZ DEMO_DB KVZ_CHECK WORKDIR
set -uo pipefail
kvzbin=$(realpath "$1") demo=$(realpath "$2") check=$(realpath "$3") work=$4
here=$(realpath "$(dirname "$0")/..")
[[ -f $demo ]] || { echo "results-every-kind: the demo job's company $demo is missing" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
docs=KvzNet.KvzMod.KvzDocuments righe="Righe riclassificazioni"
case=setup
# shellcheck source=../DemoCopySteps.sh
source "$here/DemoCopySteps.sh"
fresh
"$here/CopyCompany.sh" x.db altra.db || exit 1
q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, Server, DataSource) VALUES ('ALTRA', 'Altra azienda', '.', 'altra')"

# FROM_MODEL NAME NEW_NAME SET: a symbol copied into model CHK under a name of its own, with its
# definition changed by SET (an SQL assignment list).
enum() { echo $(($1 * 65536 + $2)); }
symbol() {
  local t set
  for t in Kvz_AnagSimboli Kvz_SimboliPianoBase Kvz_SimboliCodExtracont Kvz_SimboliCodRiclassif Kvz_SimboliOutputRiclassif; do
    [[ $(q "SELECT COUNT(*) FROM $t WHERE Esercizio = 2026 AND ModelloRiclassific = '$1' AND NomeSimbolo = '$2'") == 1 ]] ||
      continue
    set=${4%,Azienda}
    [[ $t == Kvz_AnagSimboli ]] && set=$([[ $4 == *,Azienda ]] && echo "UsaAziendaEsterna = 1, Azienda = 'ALTRA'")
    q "DROP TABLE IF EXISTS temp.c; CREATE TEMP TABLE c AS SELECT * FROM $t WHERE Esercizio = 2026
      AND ModelloRiclassific = '$1' AND NomeSimbolo = '$2'; UPDATE c SET ModelloRiclassific = 'CHK', NomeSimbolo = '$3'
      ${set:+, $set}; INSERT INTO $t SELECT * FROM c"
  done
}
aggreg=15011  # the tag of the aggregate functions
symbol CE ADDETTI LUGLIO "ValoreMeseSymb = 0, ValoreMese = 7"
symbol CE ADDETTI MEDIA "ValoreCodice = 'ADD_ACQ', ValoreCodiceA = 'ADD_RSV', AggregFunction = $(enum $aggreg 1)"
symbol CE VENDITE RIGA "AggregFunction = $(enum $aggreg 5), ValDaConto = '3001001'"
symbol SIN OTOT0 ORIGA "AggregFunction = $(enum $aggreg 5), ValoreCodice = 'VP', ValoreCodiceA = 'VP'"
symbol SIN OTOT0 XRIS "ValoreCodice = 'MOL', ValoreCodiceA = 'MOL',Azienda"
symbol CE VENDITE XPB "ValDaConto = '30',Azienda"
symbol CE RMOL XMOL "ValoreModelloSymb = 0, ValoreModello = 'CE',Azienda"
symbol CE ADDETTI XADD ",Azienda"
# Month operators and LIKE, here and on the other company: a LIKE value is the accounts' prefix,
# "Compreso tra" from the calculation's month to September sums its range, "<=" the year to date.
month() {  # OPERATOR FROM_CONSTANT FROM TO_CONSTANT TO
  echo "WhereMese = 1, TipoOpeMese = $(enum 15012 "$1"), ValDaMeseConst = $2, ValDaMeseSymb = $((1 - $2)), ValDaMese = $3,
    ValAMeseConst = $4, ValAMeseSymb = $((1 - $4)), ValAMese = $5"
}
symbol CE VENDITE LIKEV "TipoOpeConto = $(enum 15013 7), ValDaConto = '3001'"
symbol CE ACQUISTI FINO9 "$(month 6 0 0 1 9)"
symbol CE ACQUISTI XFINO9 "$(month 6 0 0 1 9),Azienda"
symbol CE ACQUISTI XCUM "$(month 1 0 0 1 0),Azienda"
symbol CE VENDITE XLIKE "TipoOpeConto = $(enum 15013 7), ValDaConto = '3001',Azienda"
# The other company's headcount differs from this one's.
sqlite3 altra.db "UPDATE Kvz_CodExtracontabiliMesi SET Formula = '40' WHERE Esercizio = 2026 AND CodExtracont = 'ADDETTI'"
rows=(L _LUGLIO M _MEDIA R _RIGA O _ORIGA XR _XRIS XP _XPB XC _XMOL XA _XADD LV _LIKEV F9 _FINO9 XF _XFINO9 XU _XCUM
  XL _XLIKE)
a=() n=0
for ((i = 0; i < ${#rows[@]}; i += 2)); do
  n=$((n + 1))
  a+=(--add-row "$righe" "--cell=$righe:$n:Codice=${rows[i]}" "--cell=$righe:$n:Descrizione=Riga ${rows[i]}"
    "--cell=$righe:$n:Formula=${rows[i + 1]}" "--cell=$righe:$n:Formula1=${rows[i + 1]}*2")
done
try open $docs.DModelliRiclassific --new --set ModelloRiclassific=CHK "--set=Descrizione=Ogni simbolo" --set Priorita=2 \
  "${a[@]}" --save
expect_rc 0
((failed)) && exit 1

# A model run under a data kind before the model its result symbols read: the rows reading it, and
# the rows whose code symbols read those, fail and keep 0, and the checker agrees.
case="a result symbol over a model not yet run under the kind"
try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 \
  --set RCL_PBASE_MESE=12 --set RCL_PBASE_SEL_PER_CODICE=Si --set RCL_PBASE_TUTTI_MOD=No --set RCL_PBASE_MODELLO=SP \
  --set RCL_PBASE_MODELLO_A=SP "--set=RCL_PBASE_TIPO_DATO=Saldo senza extracontabili" --run
said "modello SP riga UT"
said "modello SP riga FON"
out=$("$check" x.db --results SP --data-kind 1 2>&1)
rc=$?
expect_rc 0
said "no fault"

# Every data kind, on both companies; by code, then by the two groupings.
for kind in "Saldo senza extracontabili" Rateo "Valore assestato" "Scelta del simbolo"; do
  case="the run of \"$kind\""
  for db in altra.db x.db; do
    for how in "--set RCL_PBASE_TUTTI_MOD=Si" "--set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=CDC" \
      "--set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=COMM"; do
      # shellcheck disable=SC2086
      out=$("$kvzbin" --db $db --date 31/12/2026 open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 \
        --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 $how "--set=RCL_PBASE_TIPO_DATO=$kind" --run </dev/null 2>&1)
      rc=$?
      # A run of every model leaves the jobs' and centres' models to their groupings, and says so.
      [[ $how == *TUTTI_MOD* && $rc == 1 && $out == *"lasciati fuori da questa elaborazione"* && $out != *errori* ]] && rc=0
      expect_rc 0
    done
  done
done
((failed)) && exit 1

case="the check of every figure"
out=$("$check" x.db --results all 2>&1)
rc=$?
expect_rc 0
said " 0 left out"
said "no fault"
printf '%s\n' "$out" | head -n 1

case="a figure of each new kind raised by 1"
q "UPDATE Kvz_Riclassificato SET Valore = Valore + 1, Valore9 = Valore9 + 1 WHERE ModelloRiclassific = 'CHK' AND Mese = 3
  AND CodRiclassificato IN ('L', 'M', 'R', 'O', 'XR', 'XP', 'XC', 'XA') AND TipoDatoPianoBase % 65536 = 2"
q "UPDATE Kvz_Riclassificato SET Valore9 = Valore9 + 1 WHERE ModelloRiclassific = 'CHK' AND Mese > 3
  AND CodRiclassificato IN ('L', 'M', 'R', 'O', 'XR', 'XP', 'XC', 'XA') AND TipoDatoPianoBase % 65536 = 2"
out=$("$check" x.db --results CHK 2>&1)
rc=$?
expect_rc 1
for code in L M R O XR XP XC XA; do said "results-formula: year 2026, $code, CHK, month 3: "; done
exit $failed
