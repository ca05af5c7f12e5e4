#!/usr/bin/env bash
# Everyday actions on copies of the demo job's company that must lose nothing a person entered and
# leave nothing behind: each case shows the exit status, the line said and the rows stored.
# Usage: NothingLost.sh KVZ DEMO_DB WORKDIR [CASE...]   (no case: all of them)
# The demo job's remembered choices (the folder demo-settings beside DEMO_DB) are those of the runs.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
kvzbin=$(realpath "$1") demo=$(realpath "$2") work=$3
shift 3
[[ -f $demo ]] || { echo "nothing-lost: the demo job's company $demo is missing" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
docs=KvzNet.KvzMod.KvzDocuments righe="Righe riclassificazioni"
source "$here/DemoCopySteps.sh"
run() {
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 "$@" --run
}
# A year's EBITDA of a model (or a grouping's), in cents.
ebitda() {
  q "SELECT CAST(ROUND(SUM(Valore) * 100) AS BIGINT) FROM Kvz_Riclassificato WHERE Esercizio = 2026
     AND ModelloRiclassific = '$1' AND CodRiclassificato = 'MOL'"
}

# A stored symbol's properties open on its own selection, whatever the form remembers (the demo job
# remembers the range RSV..RSV of its last centre): OK keeps it, "Estrai" unticks nothing stored,
# and the centres' EBITDA still adds up to the company's.
case_symbol_selection() {
  local lista="SELECT CentroCommessa || ':' || (TipoCentroComm % 65536) || ':' || (SegnoConto % 65536) FROM
    Kvz_ElencoContiSimboloPBase WHERE NomeSimbolo = 'DIRTOT' ORDER BY CentroCommessa" prima estrai
  local simbolo=(--find --set Modello=CDCCOM --save --edit --dblclick "$righe:Codice=MDT:Formula"
    --select "Simboli definiti=1" --press "Proprieta' del simbolo")
  for estrai in yes no; do
    fresh
    prima=$(q "$lista")
    [[ $(wc -l <<<"$prima") == 10 ]] || fail "the demo's DIRTOT has not its ten centres: $prima"
    local passi=()
    [[ $estrai == yes ]] && passi=(--set Centri=Si --press "Estrai Cdc/Commesse")
    try open $docs.DModelliRiclassific "${simbolo[@]}" "${passi[@]}" --press OK --press OK --save
    expect_rc 0
    said "Simbolo DIRTOT salvato"
    stored "$lista" "$prima"
    [[ $estrai == yes ]] && ebitda_dei_centri
  done
  # Without remembered choices the form shows the symbol's centres ticked, and OK keeps them.
  fresh
  rm -rf settings
  try open $docs.DModelliRiclassific "${simbolo[@]}" --show --press OK --press OK --save
  expect_rc 0
  grep -qE "Centri: +Si" <<<"$out" || fail "the form does not show the symbol's kind: Centri"
  not_said "Selezionare almeno un conto."
  stored "$lista" "$prima"
}
# The centres' EBITDA, run again, adds up to the company's (a cent a centre a month at most).
ebitda_dei_centri() {
  run --set RCL_PBASE_SEL_PER_CODICE=Si --set RCL_PBASE_TUTTI_MOD=No --set RCL_PBASE_MODELLO=CDCCOM \
    --set RCL_PBASE_MODELLO_A=CDCCOM
  expect_rc 0
  run --set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=CDC
  expect_rc 0
  local ce cdc
  ce=$(ebitda CE) cdc=$(ebitda CDC)
  ((${ce:-0} != 0 && (cdc - ce) * (cdc - ce) <= 100 * 100 * 12 * 12)) ||
    fail "the centres' EBITDA $cdc does not add up to the company's $ce (cents)"
}

# A budget's delete asks; nobody to answer deletes nothing. Confirmed, it takes the budget off
# its parents' budgets in the same transaction and removes its financial budget.
case_budget_delete() {
  local budgets="SELECT b.ContoKvz || ':' || CAST(ROUND(SUM(r.ImportoMese)) AS BIGINT) FROM Kvz_BudgetT b
    JOIN Kvz_BudgetR r ON r.IDBudget = b.IDBudget WHERE b.Esercizio = 2026 GROUP BY b.ContoKvz ORDER BY b.ContoKvz"
  local finanziari="SELECT COUNT(*) FROM Kvz_BudgetFinanzT f JOIN Kvz_BudgetT b ON b.IDBudgetFinanz = f.IDBudgetFinanz
    WHERE b.ContoKvz = '3001001'"
  local orfani="SELECT COUNT(*) FROM Kvz_BudgetFinanzT f WHERE NOT EXISTS (SELECT 1 FROM Kvz_BudgetT b
    WHERE b.IDBudgetFinanz = f.IDBudgetFinanz)"
  local cancella=(open $docs.DBudget --find "--set=Conto raggruppato=3001001" --save --delete) prima
  fresh
  try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=3001001" --cell "Righe budget:Mese=3:Importo=50000" --save
  expect_rc 0
  prima=$(q "$budgets")
  [[ $prima == *"3001001:50000"* && $prima == *"30:50000"* ]] || fail "the budget and its parents were not made: $prima"
  stored "$finanziari" 1
  try "${cancella[@]}"
  expect_rc 1
  said "Cancellare il budget del conto 3001001"
  stored "$budgets" "$prima"
  try --yes "${cancella[@]}"
  expect_rc 0
  stored "$budgets" "$(sed -e '/^3001001:/d' -e 's/:50000$/:0/' <<<"$prima")"
  stored "$orfani" 0
}

# Deleting what others use asks first and names them; nobody to answer deletes nothing; confirmed,
# what belonged only to it goes with it.
case_deletes_ask() {
  local prima
  # An extra-accounting code that symbols read.
  fresh
  local mesi="SELECT COUNT(*) FROM Kvz_CodExtracontabili WHERE CodExtracont = 'ADDETTI'"
  prima=$(q "$mesi")
  try open $docs.DCodExtracont --find --set CodExtracont=ADDETTI --save --delete
  expect_rc 1
  said "Cancellare il codice extracontabile ADDETTI dell'esercizio 2026? Lo leggono i simboli ADDETTI (ACQ)"
  stored "$mesi" "$prima"
  try --yes open $docs.DCodExtracont --find --set CodExtracont=ADDETTI --save --delete
  expect_rc 0
  stored "$mesi" 0
  # What read it fails, naming the symbol and the code, and says so with exit 1.
  run --set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=CDC
  expect_rc 1
  said "Il simbolo ADDETTI legge il codice extracontabile ADDETTI, che non esiste nell'esercizio 2026."
  not_said "Riclassificazione terminata."

  # A grouped account with base plans and cost centres.
  fresh
  local conto="SELECT (SELECT COUNT(*) FROM Kvz_AnagConti WHERE ContoKvz = '2001001') || ':' ||
    (SELECT COUNT(*) FROM Kvz_PianoBaseT WHERE ContoKvz = '2001001') || ':' ||
    (SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE ContoKvz = '2001001') || ':' ||
    (SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE ContoKvz = '2001001')"
  prima=$(q "$conto")
  [[ $prima == 1:13:156:12 ]] || fail "the demo's 2001001 is not as expected: $prima"
  try open $docs.DAnagConti --find --set ContoKvz=2001001 --save --delete
  expect_rc 1
  said "Cancellare il conto 2001001 dell'esercizio 2026? Ha 13 piani base, 0 budget e 12 centri/commesse"
  stored "$conto" "$prima"
  try --yes open $docs.DAnagConti --find --set ContoKvz=2001001 --save --delete
  expect_rc 0
  stored "$conto" "0:0:0:0"
  # One with a budget's amounts is not deleted: the budget's own delete takes them off its parents.
  fresh
  try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=2001001" --cell "Righe budget:Mese=3:Importo=100" --save
  expect_rc 0
  try --yes open $docs.DAnagConti --find --set ContoKvz=2001001 --save --delete
  expect_rc 1
  said "Il conto 2001001 ha budget con importi: cancellarli prima dal budget"
  stored "$conto" "$prima"

  # A balance-sheet account another account links, a budget code a ledger account's grouping data
  # use, a company a cost driver's target reads: each asks, naming them; no answer keeps it.
  fresh
  q "UPDATE Kvz_AnagConti SET ContoCollegato = '1002001' WHERE Esercizio = 2026 AND ContoKvz = '2201004';
     INSERT INTO Kvz_CodiciBudget (CodiceBudget, Descrizione) VALUES ('BX', 'Budget X');
     UPDATE Kvz_RaggruppPdC SET CodiceBudget = 'BX' WHERE Conto = (SELECT MIN(Conto) FROM Kvz_RaggruppPdC);
     INSERT INTO Kvz_Aziende (Azienda, Descrizione) VALUES ('AZ02', 'Seconda');
     UPDATE KvzDriversModelli SET Ditta = 'AZ02'" >/dev/null
  local usi="SELECT (SELECT COUNT(*) FROM Kvz_AnagConti WHERE ContoCollegato = '1002001') || ':' ||
    (SELECT COUNT(*) FROM Kvz_RaggruppPdC WHERE CodiceBudget = 'BX') || ':' ||
    (SELECT COUNT(*) FROM Kvz_Aziende WHERE Azienda = 'AZ02')"
  stored "$usi" "1:1:1"
  try open $docs.DAnagConti --find --set ContoKvz=1002001 --save --delete
  expect_rc 1
  said "E' il conto collegato dei conti 2201004, che resteranno senza conto collegato."
  try open $docs.DCodBudget --find "--set=Codice budget=BX" --save --delete
  expect_rc 1
  said "Cancellare il codice budget BX? Lo usano i conti"
  said "(piano dei conti)"
  try open $docs.DAziende --find "--set=Codice azienda=AZ02" --save --delete
  expect_rc 1
  said "Cancellare l'azienda AZ02? La leggono i driver AFFITTO (2026), tra le loro destinazioni"
  stored "$usi" "1:1:1"
  try --yes open $docs.DAnagConti --find --set ContoKvz=1002001 --save --delete
  expect_rc 0
  try --yes open $docs.DCodBudget --find "--set=Codice budget=BX" --save --delete
  expect_rc 0
  stored "$usi" "0:0:1"

  # A grouping code that models name.
  fresh
  local raggr="SELECT (SELECT COUNT(*) FROM Kvz_CodRaggrupp WHERE CodRaggrupp = 'CDC') || ':' ||
    (SELECT COUNT(*) FROM Kvz_RiclassificazioneRaggrupp WHERE CodRaggrupp = 'CDC')"
  prima=$(q "$raggr")
  try open $docs.DCodRaggruppamenti --find --set CodRaggrupp=CDC --save --delete
  expect_rc 1
  said "Cancellare il codice di raggruppamento CDC? Lo usano i modelli ACQ, AMM"
  stored "$raggr" "$prima"
  try --yes open $docs.DCodRaggruppamenti --find --set CodRaggrupp=CDC --save --delete
  expect_rc 0
  stored "$raggr" "0:0"

  # A symbol that a macro of the model uses is not deleted from the formula editor.
  fresh
  local simbolo="SELECT COUNT(*) FROM Kvz_AnagSimboli WHERE ModelloRiclassific = 'SP' AND NomeSimbolo = 'RATPAS'"
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=SP --save --edit \
    --dblclick "$righe:1:Formula" --select "Simboli definiti=15" --press "Elimina simbolo" --press Annulla --close
  said "Il simbolo RATPAS e' utilizzato dalle macro DEBOPER. Cancellazione impossibile."
  stored "$simbolo" 1

  # A model whose codes other models' symbols read names them.
  fresh
  q "INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) VALUES (2026, 'SIN', 'VPCE', 984023043);
     INSERT INTO Kvz_SimboliCodRiclassif (Esercizio, ModelloRiclassific, NomeSimbolo, ValoreEsSymb, ValoreModelloConst,
       ValoreModello, ValoreCodice, ValoreCodiceA, AggregFunction, TipoBudget)
       VALUES (2026, 'SIN', 'VPCE', 1, 1, 'SP', 'ATT', 'ATT', 983760896, 983302144)"
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=SP --save --delete
  expect_rc 1
  said "simboli dei modelli SIN leggono le formule dei suoi codici"
  stored "SELECT COUNT(*) FROM Kvz_RiclassificazioneTesta WHERE ModelloRiclassific = 'SP'" 1
}

# What a symbol reads and is not there fails the run, naming the symbol and what is missing.
case_deleted_read_fails() {
  local caso
  for caso in "NOMOD VP" "CE NOCODE"; do
    fresh
    set -- $caso
    q "INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) VALUES (2026, 'SIN', 'MANCA', 984023043);
       INSERT INTO Kvz_SimboliCodRiclassif (Esercizio, ModelloRiclassific, NomeSimbolo, ValoreEsSymb, ValoreModelloConst,
         ValoreModello, ValoreCodice, ValoreCodiceA, AggregFunction, TipoBudget)
         VALUES (2026, 'SIN', 'MANCA', 1, 1, '$1', '$2', '$2', 983760896, 983302144);
       UPDATE Kvz_RiclassificazioneRighe SET Formula = '_OTOT0+_MANCA' WHERE ModelloRiclassific = 'SIN' AND CodRiclassificato = 'TOT'"
    run --set RCL_PBASE_SEL_PER_CODICE=Si --set RCL_PBASE_TUTTI_MOD=No --set RCL_PBASE_MODELLO=SIN --set RCL_PBASE_MODELLO_A=SIN
    expect_rc 1
    if [[ $1 == NOMOD ]]; then
      said "Il simbolo MANCA legge il modello NOMOD, che non esiste nell'esercizio 2026."
    else
      said "Il simbolo MANCA legge il codice NOCODE del modello CE, che non esiste nell'esercizio 2026."
    fi
    # The run says which row it could not compute, never a plain end.
    said "Riclassificazione terminata con errori: 1 formula non calcolabile"
    not_said "Riclassificazione terminata."
  done
  # A result symbol of another company over a model that company has not.
  fresh
  "$here/CopyCompany.sh" "$demo" az03.db || exit 1
  q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, DataSource) VALUES ('AZ03', 'Altra azienda', 'az03');
     INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo, UsaAziendaEsterna, Azienda)
       SELECT Esercizio, ModelloRiclassific, 'EXT', TipoSimbolo, 1, 'AZ03' FROM Kvz_AnagSimboli
       WHERE ModelloRiclassific = 'SIN' AND NomeSimbolo = 'OTOT0';
     CREATE TEMP TABLE o AS SELECT * FROM Kvz_SimboliOutputRiclassif WHERE ModelloRiclassific = 'SIN' AND NomeSimbolo = 'OTOT0';
     UPDATE o SET NomeSimbolo = 'EXT', ValoreModello = 'NOMOD'; INSERT INTO Kvz_SimboliOutputRiclassif SELECT * FROM o;
     UPDATE Kvz_RiclassificazioneRighe SET Formula = '_OTOT0+_EXT' WHERE ModelloRiclassific = 'SIN' AND CodRiclassificato = 'TOT'"
  run --set RCL_PBASE_SEL_PER_CODICE=Si --set RCL_PBASE_TUTTI_MOD=No --set RCL_PBASE_MODELLO=SIN --set RCL_PBASE_MODELLO_A=SIN
  expect_rc 1
  said "Il simbolo EXT legge il modello NOMOD dell'azienda AZ03, che non esiste nell'esercizio 2026."
  not_said "Riclassificazione terminata."
}

# The counters view opened on a record being edited shows its form's counts and writes none: an
# edit abandoned leaves the counters as the saves left them.
case_counters_on_save() {
  fresh
  local contatori="SELECT TipoCodice % 65536, Codice, ContatoreUtilizzi FROM Kvz_ContatoriCodici ORDER BY 1, 2;
    SELECT TipoCodice % 65536, Codice, ModelloRiclassific, CodiceCheUtilizza, FormulaCheUtilizza, ContatoreUtilizzi
    FROM Kvz_ContatoriDettaglio ORDER BY 1, 2, 3, 4, 5" prima
  prima=$(q "$contatori")
  try --verbose --no open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --delete-row "$righe=2" \
    --command Contatori --show --close
  grep -q "Opened [^ ]*BDViewContatori" <<<"$out" || fail "the counters view did not open"
  stored "$contatori" "$prima"
  try --no open $docs.DCodExtracont --new --set Codice=EXN "--cell=Mesi:1:Formula=_ADDETTI" --command Contatori --close
  stored "$contatori" "$prima"
}

# A list symbol over another company's account writes here only its list rows: the account's
# split, base plan and months are the other company's.
case_other_company_list() {
  fresh
  "$here/CopyCompany.sh" "$demo" az03.db || exit 1
  sqlite3 az03.db "CREATE TEMP TABLE c AS SELECT * FROM Kvz_AnagConti WHERE ContoKvz = '3001001';
    UPDATE c SET ContoKvz = '3001999', Descrizione = 'Ricavi di AZ03'; INSERT INTO Kvz_AnagConti SELECT * FROM c;
    CREATE TEMP TABLE s AS SELECT * FROM Kvz_CentriCommPianoConti WHERE ContoKvz = '3001001' AND CentroCommessa = 'MAG';
    UPDATE s SET ContoKvz = '3001999'; INSERT INTO Kvz_CentriCommPianoConti SELECT * FROM s"
  q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, DataSource) VALUES ('AZ03', 'Altra azienda', 'az03')"
  try open $docs.BDPropSimboloPBase --set PB_SYMB_MODELLO=CE --press PB_SYMB_SEL_SALDO "--set=PB_SYMB_OPE_CONTO=Elenco conti" \
    --set SEL_AZ_ESTERNA=Si --set SEL_AZ_COD_AZIENDA=AZ03 --set PB_SYMB_NOME_SIMBOLO=EST --set PB_SYMB_CONTO_DA=3001999 \
    --set PB_SYMB_CONTO_A=3001999 --press "Estrai conti" --cell "Conti:1:S=Si" --cell "Commesse/Centri di costo2:1:S=Si" --press OK
  expect_rc 0
  said "Simbolo EST salvato (modello CE, esercizio 2026)."
  stored "SELECT NomeSimbolo || ':' || ContoSelez || ':' || CentroCommessa FROM Kvz_ElencoContiSimboloPBase
    WHERE ContoSelez = '3001999'" "EST:3001999:MAG"
  stored "SELECT (SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE ContoKvz = '3001999') || ':' ||
    (SELECT COUNT(*) FROM Kvz_PianoBaseT WHERE ContoKvz = '3001999') || ':' ||
    (SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE ContoKvz = '3001999')" "0:0:0"
}

# The rebuild's step that removes unused cost centres and jobs keeps every split in use: one with a
# budget share, and one whose adjustments bring its totals to zero (its book balances and the
# adjustments typed stay); a split with nothing goes, with its plan.
case_rebuild_in_use() {
  fresh
  q "UPDATE Kvz_CentriCommPianoConti SET PercRipartizioneBudget = 40 WHERE ContoKvz = '2001002' AND CentroCommessa = 'C25009';
     UPDATE Kvz_PianoBaseR SET SaldoContabile = 0, TotaleAssestato = 0 WHERE ContoKvz = '2001002' AND CentroCommessa = 'C25009';
     UPDATE Kvz_PianoBaseR SET ImportoRateo = -SaldoContabile, TotaleAssestato = 0
       WHERE ContoKvz = '2001002' AND CentroCommessa = 'QUA';
     INSERT INTO Kvz_CentriCommPianoConti (Esercizio, ContoKvz, CentroCommessa, Tipo, Descrizione)
       SELECT Esercizio, ContoKvz, 'C25003', Tipo, 'Inutilizzata' FROM Kvz_CentriCommPianoConti
       WHERE ContoKvz = '2001002' AND CentroCommessa = 'C25009'"
  local splits="SELECT c.CentroCommessa || ':' || (SELECT COUNT(*) || ':' || CAST(ROUND(COALESCE(SUM(r.SaldoContabile), 0) * 100)
      AS BIGINT) || ':' || CAST(ROUND(COALESCE(SUM(r.ImportoRateo), 0) * 100) AS BIGINT) FROM Kvz_PianoBaseR r
      WHERE r.ContoKvz = c.ContoKvz AND r.CentroCommessa = c.CentroCommessa)
    FROM Kvz_CentriCommPianoConti c WHERE c.ContoKvz = '2001002' ORDER BY c.CentroCommessa" prima
  prima=$(q "$splits")
  try open $docs.BDRicostruzAssestamento "--set=Ricostruzione assestamenti per conti patrimoniali collegati:=No" \
    "--set=Ricostruzione saldi contabili e assestamenti per mastri e mastrini:=No" \
    "--set=Annulla dal piano dei conti KVZ i centri e le commesse non utilizzati, non ripartiti e non assestatii:=Si" --run
  expect_rc 0
  stored "$splits" "$(grep -v '^C25003:' <<<"$prima")"
}

# The column titles of an extra-accounting code's formulas: the grid of titles adds no row of its
# own (one it could not key), and each title goes to the column of its index.
case_extracont_titles() {
  fresh
  local titoli="SELECT (TipoBudget % 65536) || ':' || IndiceFormula || ':' || Descrizione FROM Kvz_DescrFormule
    WHERE Codice = 'ADDETTI' ORDER BY TipoBudget % 65536, IndiceFormula" prima
  prima=$(q "$titoli")
  local d="Descrizioni extracontabili"
  try open $docs.DCodExtracont --find --set CodExtracont=ADDETTI --save --edit --add-row "$d" --cell "$d:12:Descrizione=Nota" --save
  expect_rc 1
  stored "$titoli" "$prima"
  try open $docs.DCodExtracont --find --set CodExtracont=ADDETTI --save --edit --cell "$d:2:Descrizione=Ore lavorate" --save
  expect_rc 0
  # A row of another key stored before (as the grid once added) moves no title.
  q "INSERT INTO Kvz_DescrFormule (Esercizio, TipoCodice, Codice, TipoBudget, IndiceFormula, Descrizione)
     SELECT Esercizio, TipoCodice, Codice, 983302144, 0, 'Nota' FROM Kvz_DescrFormule WHERE Codice = 'ADDETTI' AND IndiceFormula = 0"
  try open $docs.DCodExtracont --find --set CodExtracont=ADDETTI --save --show
  expect_rc 0
  local intestazione
  intestazione=$(grep -A1 "Grid Mesi " <<<"$out" | tail -n 1 | tr -s ' ')
  [[ $intestazione == " # Mese Formula Ore lavorate Formula2 Formula3 "* ]] ||
    fail "the formula columns' titles moved: $intestazione"
}

# A model copied and not saved yet: its row's formula editor lists the copy's symbols as the source's
# editor lists its own and takes the formula that names them; a copied symbol's properties wait for
# the save (they would show it empty); left without saving, nothing of the copy stays; saved, the
# symbol's properties are the source's.
case_copy_before_save() {
  fresh
  local copia=(open $docs.DModelliRiclassific --new --set ModelloRiclassific=CEX --set RCL_COPIA_DA=CE --press RCL_COPIA)
  local editor=(--dblclick "$righe:Codice=VP:Formula" --press Tutti --show)
  local simboli="SELECT COUNT(*) FROM Kvz_AnagSimboli WHERE ModelloRiclassific = 'CEX'" elenco_ce
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit "${editor[@]}"
  elenco_ce=$(sed -n '/List Simboli definiti/,/List Macro/p' <<<"$out")
  try "${copia[@]}" "${editor[@]}" --press OK
  expect_rc 0
  [[ $(sed -n '/List Simboli definiti/,/List Macro/p' <<<"$out") == "$elenco_ce" ]] ||
    fail "the copy's editor lists other symbols than CE's: $(grep -A3 'List Simboli' <<<"$out")"
  [[ $elenco_ce == *"(29 lines)"* ]] || fail "CE's editor lists not its 29 symbols"
  try "${copia[@]}" --dblclick "$righe:Codice=VP:Formula" --select "Simboli definiti=13" --press "Proprieta' del simbolo"
  expect_rc 1
  said "Il simbolo VENDITE viene dalla copia del modello"
  stored "$simboli" 0
  try "${copia[@]}" --dblclick "$righe:Codice=VP:Formula" --press OK --save \
    --edit --dblclick "$righe:Codice=VP:Formula" --select "Simboli definiti=13" --press "Proprieta' del simbolo" --show
  expect_rc 0
  said "Nome simbolo:                            VENDITE"
  grep -q "Dal conto: *30 " <<<"$out" || fail "the saved copy's VENDITE has not CE's accounts"
  stored "$simboli" 29
}

# An extra-accounting code copied with its symbols: the code's save writes them; left unsaved, or
# killed at any point of the copy and the save, the code and its symbols are there whole or not at all.
case_extracont_copy() {
  fresh
  try open $docs.BDPropSimboloPBase --set PB_SYMB_MODELLO=ADDETTI --set PB_SYMB_NOME_SIMBOLO=IMMOB \
    --press PB_SYMB_SEL_SALDO "--set=PB_SYMB_OPE_CONTO=Compreso tra" --set PB_SYMB_CONTO_DA=0201001 \
    --set PB_SYMB_CONTO_A=0201002 --save
  expect_rc 0
  cp x.db base.db
  local copia=(open $docs.DCodExtracont --new --set CodExtracont=ADDX --set EXTRA_COPIA_CODICE=ADDETTI
    --set EXTRA_COPIA_ANCHE_LE_FORMULE=Si --press EXTRA_EFFETTUA_COPIA)
  local di_addx="SELECT (SELECT COUNT(*) FROM Kvz_CodExtracontabili WHERE CodExtracont = 'ADDX') || ':' ||
    (SELECT COUNT(*) FROM Kvz_AnagSimboli WHERE ModelloRiclassific = 'ADDX') || ':' ||
    (SELECT COUNT(*) FROM Kvz_SimboliPianoBase WHERE ModelloRiclassific = 'ADDX')"
  try "${copia[@]}"
  expect_rc 0
  stored "$di_addx" "0:0:0"
  local n=1 now
  while :; do
    cp base.db x.db && rm -f x.db-wal x.db-shm
    out=$(KVZ_KILL_AT=$n "$kvzbin" --db x.db --date 31/12/2026 "${copia[@]}" --save </dev/null 2>&1)
    rc=$?
    now=$(q "$di_addx")
    ((rc == 0)) && break
    ((rc == 137)) || { fail "point $n: status $rc, not killed"; return; }
    [[ $now == 0:0:0 || $now == 1:1:1 ]] || fail "killed at point $n: ADDX left as $now"
    n=$((n + 1))
  done
  stored "$di_addx" "1:1:1"
  ((n > 1)) || fail "no point was reached"
}

cases=("$@")
((${#cases[@]})) || cases=(symbol_selection other_company_list rebuild_in_use extracont_titles budget_delete deletes_ask deleted_read_fails counters_on_save copy_before_save extracont_copy)
for case in "${cases[@]}"; do
  "case_$case"
done
((failed)) && exit 1
echo "nothing was lost or left behind"
