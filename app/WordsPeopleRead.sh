#!/usr/bin/env bash
# The words a person reads, on a copy of the demo job's company: none of the texts that named a
# control by its internal name, mixed two languages on a line, showed classes without --verbose,
# or said what is no longer so is printed any more; what replaced them is.
# Usage: WordsPeopleRead.sh KVZ DEMO_DB WORKDIR
set -uo pipefail
kvzbin=$(realpath "$1") demo=$(realpath "$2") work=$3 here=$(dirname "$(realpath "$0")")
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
"$here/CopyCompany.sh" "$demo" x.db || exit 1
docs=KvzNet.KvzMod.KvzDocuments
failed=0 out=""
rc=0
run() {
  out=$("$kvzbin" --db x.db --date 31/12/2026 --no "$@" 2>&1 </dev/null)
  rc=$?
}
# old TEXT and new TEXT: the case's output has none of the first and has the second.
check() {
  local name=$1 old=$2 new=$3 bad=0
  if [[ $out == *"$old"* ]]; then
    echo "FAIL: $name: still says \"$old\""
    bad=1
  fi
  if [[ -n $new && $out != *"$new"* ]]; then
    echo "FAIL: $name: does not say \"$new\""
    bad=1
  fi
  ((bad)) && { failed=1; sed 's/^/    /' <<<"$out" | tail -n 20; }
  return 0
}

# A value none of a choice's items, typed by the control's label: the reason names the label.
run open $docs.DRiclassificPianoBase --set "Tipo dato=Saldo"
check "a choice typed by its label" 'RCL_PBASE_TIPO_DATO: "Saldo"' 'Tipo dato: "Saldo" non è una delle sue voci'
check "a choice's refusal in one language" 'is not one of its items' ''

# A typed value refused: the field's label and the reason in the form's language, the label's
# colon once.
run open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=3001001" "--cell=Righe budget:Mese=3:Importo=0,001"
check "an amount finer than the cent" 'Importo: "0,001" has more than 2 decimals' \
  'Importo: "0,001" ha più di 2 decimali: un importo si tiene al centesimo.'
check "an amount finer than the cent, in one language" 'an amount is kept to the cent' ''
run open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=3001001" "--cell=Righe budget:Mese=3:Importo=1,234"
check "an ambiguous number" 'is ambiguous' 'Importo: "1,234" è ambiguo: 1234 o 1.234?'
run open $docs.BDStampaReportRiclassific "--set=Al mese:=abc"
check "a whole number" 'is not a whole number' 'Al mese: "abc" non è un numero intero.'
check "a label's colon once" 'Al mese::' ''
run open $docs.DRiclassificPianoBase --set "Tutti i modelli=forse"
check "yes or no" 'is not yes or no' '"forse" non è sì o no'
out=$("$kvzbin" --db x.db --date 31/02/2026 tables 2>&1 </dev/null)
check "a date" 'is not a day of the calendar' '"31/02/2026" non è un giorno del calendario'

# Two rows of one key: the row by its number, no table's name.
run open KvzNet.KvzDrivers.KvzAppl.KvzDrivers --new --set Modello=ZZ --add-row KvzDriversModelli \
  "--cell=KvzDriversModelli:1:Modello riclassificazione=CE" --add-row KvzDriversModelli \
  "--cell=KvzDriversModelli:2:Modello riclassificazione=CE" --save
check "a duplicated key" "Duplicated Key in KvzDriversModelli" "--save: Riga 2: ripete la chiave di un'altra riga."

# A code a lookup does not find: the document's words on their line, the hint on its own.
run open $docs.DPianoBase --new "--set=Conto raggruppato=ZZZ"
check "a code not found" "non esiste. (--pick" $'non esiste.\n  --pick'

# The documents opened and the widget classes only with --verbose.
run open $docs.BDSelezBudget --show
check "a document opened" "Opened $docs.BDSelezBudget" ""
check "a control's class" "[CBoolButton" ""
check "the budget selection's note" "IN CASO DI MODIFICHE DELLE PERCENTUALI" "vale subito"
check "the budget share's title" "  % ripartizione  " "% ripartizione budget"
out=$("$kvzbin" --db x.db --date 31/12/2026 --verbose open $docs.BDSelezBudget --show 2>&1 </dev/null)
check "--verbose" "no such text" "Opened $docs.BDSelezBudget (Kvz_"

# The adjustments' spread by percentages: its four totals are labelled.
run --answer "Le salvo?=no" open $docs.BDSelezAssestamento --dblclick "Conti:Conto Kvz=2001001" --press "&Perc" --show
check "the quarters' totals" "ASSEST_RIP_TOT_TRIM_1:" "Totale 1° trimestre:"

# One spelling for the three budget columns of a model's rows.
run open $docs.DModelliRiclassific --new --add-row "Righe riclassificazioni" \
  "--cell=Righe riclassificazioni:1:BudgetA=1" "--cell=Righe riclassificazioni:1:BudgetB=2" \
  "--cell=Righe riclassificazioni:1:BudgetC=3" --show
check "Budget B" "No column BudgetB" "--cell Righe riclassificazioni:1:BudgetB=2: done."

# The companies register: a database file named with a folder is said in the register's words.
run --connect "DSN=sottocartella/az02" open $docs.DAziende --new --set "Codice azienda=az02" --set Server=. \
  --press Connetti
check "a database named with a folder" "Initial Catalog must be a plain file name" "non è raggiungibile"
# Nor is a database the test could not reach saved unless the user says so.
aziende() { sqlite3 x.db "SELECT COUNT(*) FROM Kvz_Aziende WHERE Azienda = 'AZ09'"; }
run --connect "DSN=manca" open $docs.DAziende --new --set "Codice azienda=az09" --set Server=. \
  --set "User ID=kvz" --press Connetti --save
check "an unreachable database saved" "no such text" "Azienda non salvata: il database non e' raggiungibile."
((rc == 1 && $(aziende) == 0)) || { echo "FAIL: an unreachable database saved unasked (exit status $rc)"; failed=1; }
run --connect "DSN=manca" --answer "Salvare comunque=si" open $docs.DAziende --new --set "Codice azienda=az09" \
  --set Server=. --set "User ID=kvz" --press Connetti --save
((rc == 0 && $(aziende) == 1)) || { echo "FAIL: an unreachable database not saved when asked to (exit status $rc)"; failed=1; }

((failed)) && exit 1
echo "every text as a person reads it"
