#!/usr/bin/env bash
# Deletes and edits on copies of the demo job's company, each followed by the company's invariants
# (kvz_check): a step that says it is done leaves nothing that belongs to what it removed.
# Usage: LeftBehind.sh KVZ KVZ_CHECK DEMO WORKDIR [CASE...]   (no case: all of them)
# DEMO: the demo job's file, or pg:DATABASE:DIR, the database the demo job left on the test run's
# PostgreSQL server (KVZ_TEST_PG) and the job's folder, copied by the server.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
kvzbin=$(realpath "$1") checkbin=$(realpath "$2") demo=$3 work=$4
shift 4
docs=KvzNet.KvzMod.KvzDocuments righe="Righe riclassificazioni"
source "$here/DemoCopySteps.sh"
demo_company kvz_left_behind_$$
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
# The step's exit status, then the invariants of what it left.
checked() {
  local what=$1 expected=${2:-0} faults
  [[ $rc == "$expected" ]] || fail "$what: exit status $rc, expected $expected"
  faults=$("$checkbin" "$company" 2>&1) || fail "$what left faults: $(head -n 8 <<<"$faults")"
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

# A new model or extra-accounting code left unsaved takes away the symbols its formula editor wrote
# as they were defined; a new model named as an extra-accounting code leaves the code's symbols, and
# a saved one keeps its.
case_new_unsaved() {
  fresh
  local symbol=(--add-row "$righe" "--cell=$righe:1:Codice=WMO" --dblclick "$righe:Codice=WMO:Formula" --press Risultato
    --press 'Definisci nuovo simbolo' --set OUTRCL_NOME_SIMBOLO=YYRT --set OUTRCL_SYMB_MODELLO=CE --set OUTRCL_SYMB_CODICE=VP
    --set OUTRCL_SYMB_CODICE_A=VP --press OK)
  for m in XNEW ADD_RSV; do
    try open $docs.DModelliRiclassific --new --set ModelloRiclassific=$m --set=Descrizione=Nuovo "${symbol[@]}" --press OK
    checked "a new model $m left unsaved"
  done
  try open $docs.DCodExtracont --new --set Codice=XCODE --set Descrizione=Prova --add-row Mesi --cell Mesi:1:Mese=1 \
    --dblclick Mesi:1:Formula "${symbol[@]:5}" --press OK
  checked "a new extra-accounting code left unsaved"
  try open $docs.DModelliRiclassific --new --set ModelloRiclassific=XSAVED --set=Descrizione=Nuovo "${symbol[@]}" \
    "--set=Formula :=_YYRT" --press OK --save
  checked "a new model saved with its symbol"
  stored "SELECT ModelloRiclassific FROM Kvz_SimboliOutputRiclassif WHERE NomeSimbolo = 'YYRT' ORDER BY ModelloRiclassific" \
    $'ADD_RSV\nXSAVED'
  # A symbol saved on its own form before the model is no part of what the model's editor wrote:
  # the new model left unsaved leaves it, and the model saved next reads it.
  try open $docs.BDPropSimboloPBase --set PB_SYMB_MODELLO=NEWM --set PB_SYMB_NOME_SIMBOLO=S30 --press PB_SYMB_SEL_SALDO \
    "--set=PB_SYMB_OPE_CONTO==" --set PB_SYMB_CONTO_DA=30 --save
  expect_rc 0  # the symbol waits for its model: the invariants hold once the model is saved
  try open $docs.DModelliRiclassific --new --set ModelloRiclassific=NEWM --set=Descrizione=x "${symbol[@]}" --press OK
  expect_rc 0
  stored "SELECT NomeSimbolo FROM Kvz_AnagSimboli WHERE ModelloRiclassific = 'NEWM' ORDER BY NomeSimbolo" S30
  stored "SELECT COUNT(*) FROM Kvz_SimboliPianoBase WHERE ModelloRiclassific = 'NEWM' AND NomeSimbolo = 'S30'" 1
  try open $docs.DModelliRiclassific --new --set ModelloRiclassific=NEWM --set=Descrizione=x --add-row "$righe" \
    "--cell=$righe:1:Codice=V" "--cell=$righe:1:Formula=_S30" --save
  checked "NEWM saved over S30"
  not_said "Simbolo sconosciuto"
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

# A job's model deleted after its grouping ran takes its figures out of the grouping's: the rows it
# alone fed (WJL, planted as a run would have left it) go, the others hold the sums of the models
# left.
case_grouping_member_delete() {
  fresh
  q "INSERT INTO Kvz_RiclassificazioneRighe (Esercizio, ModelloRiclassific, CodRiclassificato, Descrizione, TipoRiga, Posizione)
     SELECT Esercizio, ModelloRiclassific, 'WJL', 'Solo della commessa', TipoRiga, 2 FROM Kvz_RiclassificazioneRighe
     WHERE ModelloRiclassific = 'C25006' AND CodRiclassificato = 'MOL';
     INSERT INTO Kvz_Riclassificato (Esercizio, Mese, ModelloRiclassific, CodRiclassificato, TipoDatoPianoBase, Posizione,
       Descrizione, Valore, Valore9, TipoRiga)
     SELECT Esercizio, Mese, ModelloRiclassific, 'WJL', TipoDatoPianoBase, 2, 'Solo della commessa', 10, 10 * Mese, TipoRiga
     FROM Kvz_Riclassificato WHERE ModelloRiclassific IN ('C25006', 'COMM') AND CodRiclassificato = 'MOL'"
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=C25006 --save --delete
  checked "the delete of C25006"
  stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'COMM' AND CodRiclassificato = 'WJL'" 0
  # Month by month the grouping's MOL, its running total too, is the sum of its models' left.
  stored "SELECT COUNT(*) FROM Kvz_Riclassificato g WHERE g.ModelloRiclassific = 'COMM' AND g.CodRiclassificato = 'MOL'
    AND (ABS(g.Valore - (SELECT SUM(m.Valore) FROM Kvz_Riclassificato m JOIN Kvz_RiclassificazioneRaggrupp r
      ON r.Esercizio = m.Esercizio AND r.ModelloRiclassific = m.ModelloRiclassific AND r.CodRaggrupp = 'COMM'
      WHERE m.CodRiclassificato = 'MOL' AND m.Mese = g.Mese AND m.TipoDatoPianoBase = g.TipoDatoPianoBase)) > 0.001
    OR ABS(g.Valore9 - (SELECT SUM(m.Valore9) FROM Kvz_Riclassificato m JOIN Kvz_RiclassificazioneRaggrupp r
      ON r.Esercizio = m.Esercizio AND r.ModelloRiclassific = m.ModelloRiclassific AND r.CodRaggrupp = 'COMM'
      WHERE m.CodRiclassificato = 'MOL' AND m.Mese = g.Mese AND m.TipoDatoPianoBase = g.TipoDatoPianoBase)) > 0.001)" 0
  stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'COMM' AND CodRiclassificato = 'MOL'" 12
}

# The row CODE of MODEL removed only once confirmed, the question saying TEXT: nobody to answer
# leaves the model as it was.
removed_once_confirmed() { # MODEL CODE TEXT
  local riga="SELECT COUNT(*) FROM Kvz_RiclassificazioneRighe WHERE ModelloRiclassific = '$1' AND CodRiclassificato = '$2'"
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific="$1" --save --edit \
    --delete-row "$righe:Codice=$2" --save
  expect_rc 1
  said "$3"
  stored "$riga" 1
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific="$1" --save --edit \
    --delete-row "$righe:Codice=$2" --save
  checked "the row $2 removed from $1"
  stored "$riga" 0
}

# A row whose code other models' symbols read is removed only once confirmed, naming the readers.
case_row_readers() {
  fresh
  removed_once_confirmed CE RN "La riga RN e' letta dai simboli dei modelli SP"
}

# A row of a driver's target that the driver measures by, or shares a cost onto, is removed only
# once confirmed, naming the driver and the use. Removed, the next run with the drivers fails the
# driver on the code, its shares as before (of the row removed, none).
case_row_drivers() {
  local row code what left shares="SELECT ModelloRiclassific || ':' || CAST(ROUND(SUM(Valore)) AS BIGINT)
    FROM Kvz_Riclassificato WHERE CodRiclassificato = 'RIB' GROUP BY ModelloRiclassific ORDER BY 1"
  for row in "MQ|codice drivers|REPA:3000,REPB:9000" "RIB|codice di ribaltamento|REPB:9000"; do
    IFS='|' read -r code what left <<<"$row"
    fresh
    removed_once_confirmed REPA "$code" "La riga $code serve ai drivers AFFITTO (AFFITTO: $what $code)"
    try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 \
      --set RCL_PBASE_MESE=12 --set RCL_PBASE_TUTTI_MOD=Si --set CALCOLA_DRIVERS=Si --run
    checked "the run with the drivers" 1
    said "Driver AFFITTO: il $what $code non è una riga del modello REPA; il driver non è stato ricalcolato."
    stored "$shares" "${left//,/$'\n'}"
  done
}

# A parent account's budget deleted takes the budgets below it (carried into it) and its centres'
# and jobs' budgets with it, once confirmed, and its amounts off the levels above; a centre's
# share deleted leaves its account's budget as it is.
case_budget_parent_delete() {
  local budget=(open $docs.BDSelezBudget --dblclick)
  local conti="SELECT b.ContoKvz || ':' || b.CentroCommessa || ':' || CAST(ROUND(SUM(r.ImportoMese)) AS BIGINT) FROM Kvz_BudgetT b
    JOIN Kvz_BudgetR r ON r.IDBudget = b.IDBudget WHERE b.ContoKvz LIKE '20%' GROUP BY b.IDBudget ORDER BY 1"
  fresh
  q "UPDATE Kvz_CentriCommPianoConti SET PercRipartizioneBudget = 40 WHERE ContoKvz = '2001001' AND CentroCommessa = 'C25003'"
  try "${budget[@]}" "Conti:Conto Kvz=2001001" --cell "Righe budget:Mese=3:Importo=1000" --save
  checked "the budget of 2001001"
  try "${budget[@]}" "Conti:Conto Kvz=2001002" --cell "Righe budget:Mese=4:Importo=500" --save
  checked "the budget of 2001002"
  try "${budget[@]}" "Conti:Conto Kvz=2002001" --cell "Righe budget:Mese=5:Importo=70" --save
  checked "the budget of 2002001"
  stored "$conti" "2001001::1000
2001001:C25003:400
2001002::500
2001::1500
2002001::70
2002::70
20::1570"
  # The share alone: the account's budget stays as it is.
  try --yes open $docs.DBudget --find --set Esercizio=2026 "--set=Conto raggruppato=2001001" --set CentroCommessa=C25003 \
    --save --delete
  checked "the delete of the share of C25003"
  said "E' la quota del budget del conto, che resta com'e'; con esso viene cancellato il suo budget finanziario."
  stored "$conti" "2001001::1000
2001002::500
2001::1500
2002001::70
2002::70
20::1570"
  try "${budget[@]}" "Conti:Conto Kvz=2001001" --cell "Righe budget:Mese=3:Importo=1000" --save
  checked "the budget of 2001001 saved again, its share made again"
  try open $docs.DBudget --find "--set=Conto raggruppato=2001" --save --delete
  expect_rc 1
  said "Cancellare il budget del conto 2001 dell'esercizio 2026? Il suo importo viene tolto dai budget dei conti padre; con esso vengono cancellati il suo budget finanziario, i budget dei conti sottostanti 2001001, 2001002 (con i loro centri/commesse)."
  try --yes open $docs.DBudget --find "--set=Conto raggruppato=2001" --save --delete
  checked "the delete of the budget of 2001"
  stored "$conti" "2002001::70
2002::70
20::70"
  # What is saved after it makes the levels again from there.
  try "${budget[@]}" "Conti:Conto Kvz=2001002" --cell "Righe budget:Mese=4:Importo=30" --save
  checked "the budget of 2001002 after its parent's delete"
  stored "$conti" "2001002::30
2001::30
2002001::70
2002::70
20::100"
}

# A parent's financial months hold what its children carried up, as their payment terms made it,
# besides its own part: its own save keeps them, a child's delete takes off exactly its own.
case_budget_payment_carried() {
  local budget=(open $docs.BDSelezBudget --dblclick)
  local mesi="SELECT b.ContoKvz || ':' || f.Mese || ':' || CAST(ROUND(f.ImportoMese * 100) AS BIGINT) || ':' ||
    CAST(ROUND(f.ImpostaMese * 100) AS BIGINT) FROM Kvz_BudgetT b JOIN Kvz_BudgetFinanzR f ON f.IDBudgetFinanz = b.IDBudgetFinanz
    WHERE b.ContoKvz IN ('2001', '20') AND (f.ImportoMese <> 0 OR f.ImpostaMese <> 0) ORDER BY b.ContoKvz, f.Mese"
  fresh
  try "${budget[@]}" "Conti:Conto Kvz=2001001" "--cell=Righe budget:Mese=1:Importo=1200" \
    "--cell=Righe budget:Mese=1:CondPagamento=RB3060" "--cell=Righe budget:Mese=1:CodiceIVA=22" --save
  checked "the budget of 2001001 with payment terms"
  try "${budget[@]}" "Conti:Conto Kvz=2001002" "--cell=Righe budget:Mese=2:Importo=300" --save
  checked "the budget of 2001002"
  try "${budget[@]}" "Conti:Conto Kvz=2001" "--cell=Righe budget:Mese=3:Importo=150" \
    "--cell=Righe budget:Mese=3:CodiceIVA=22" --save
  checked "the parent's own budget"
  stored "$mesi" "20:1:-60000:0
20:2:-30000:26400
20:3:-75000:0
20:4:0:3300
2001:1:-60000:0
2001:2:-30000:26400
2001:3:-75000:0
2001:4:0:3300"
  try --yes open $docs.DBudget --find "--set=Conto raggruppato=2001001" --save --delete
  checked "the delete of the budget of 2001001"
  stored "$mesi" "20:2:-30000:0
20:3:-15000:0
20:4:0:3300
2001:2:-30000:0
2001:3:-15000:0
2001:4:0:3300"
  try "${budget[@]}" "Conti:Conto Kvz=2001" "--cell=Righe budget:Mese=3:Importo=200" --save
  checked "the parent's own budget after the delete"
  stored "$mesi" "20:2:-30000:0
20:3:-20000:0
20:4:0:4400
2001:2:-30000:0
2001:3:-20000:0
2001:4:0:4400"
}

# A grouped account deleted takes its base plan off the levels above it; one with accounts below
# it, or named by a symbol, is refused, saying what to do first.
case_account_delete() {
  local livelli="SELECT r.ContoKvz || ':' || CAST(ROUND(SUM(r.SaldoContabile)) AS BIGINT) || ':' || CAST(ROUND(SUM(r.ImportoRateo)) AS BIGINT)
    FROM Kvz_PianoBaseR r WHERE r.ContoKvz IN ('30', '3001', '3001001') AND r.CentroCommessa = '' GROUP BY r.ContoKvz ORDER BY 1"
  local prima conto
  fresh
  prima=$(q "$livelli")
  try --yes open $docs.DAnagConti --find --set ContoKvz=3001001 --save --delete
  checked "the delete of 3001001"
  [[ $(q "$livelli") != "$prima" ]] || fail "the levels above 3001001 kept its base plan: $prima"
  stored "SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE ContoKvz = '3001001'" 0
  try --yes open $docs.DAnagConti --find --set ContoKvz=3002 --save --delete
  expect_rc 1
  said "Il conto 3002 ha i conti di livello inferiore 3002001, 3002002, 3002003: cancellarli prima."
  stored "SELECT COUNT(*) FROM Kvz_AnagConti WHERE ContoKvz = '3002'" 1
  # A symbol that names the account.
  q "UPDATE Kvz_SimboliPianoBase SET ValDaConto = '3002001' WHERE ModelloRiclassific = 'CE' AND NomeSimbolo = 'VENDITE'"
  try --yes open $docs.DAnagConti --find --set ContoKvz=3002001 --save --delete
  expect_rc 1
  said "Il conto 3002001 e' letto dai simboli VENDITE (CE): toglierlo prima dalla loro definizione."
  stored "SELECT COUNT(*) FROM Kvz_AnagConti WHERE ContoKvz = '3002001'" 1
  # An economic account linked to a balance sheet, with adjustments: the fed account deleted
  # passes them to the next of its branch, and the economic account deleted takes them away.
  fresh
  q "UPDATE Kvz_AnagConti SET ContoCollegato = '0101' WHERE ContoKvz = '3001002'"
  try --answer "Le salvo?=yes" --answer "cancellarli?=yes" open $docs.BDSelezAssestamento \
    --dblclick "Conti:Conto Kvz=3001002" --set "Importo totale=1200" --press "&Ripartizione" --close
  checked "the adjustment of 3001002, linked to 0101"
  try --yes open $docs.DAnagConti --find --set ContoKvz=0101001 --save --delete
  checked "the delete of 0101001, fed by the link"
  stored "SELECT ImportoRateo FROM Kvz_PianoBaseR WHERE ContoKvz = '0101002' AND CentroCommessa = '' AND Mese = 12" "1200.0"
  try --yes open $docs.DAnagConti --find --set ContoKvz=3001002 --save --delete
  checked "the delete of 3001002, linked"
  stored "SELECT ImportoRateo FROM Kvz_PianoBaseR WHERE ContoKvz IN ('0101002', '0101', '01') AND CentroCommessa = '' AND Mese = 12" "0.0
0.0
0.0"
}

# The uses that saved formulas make of an account through a base-plan symbol over a range of
# accounts (of a model's rows and of an extra-accounting code's month): gone with the account's
# delete, counted again when the ledger import makes it again, as a fresh save counts them; those
# of an account the import removes go with it.
case_account_import() {
  local usi="SELECT Codice || ':' || ModelloRiclassific || ':' || CodiceCheUtilizza || ':' || FormulaCheUtilizza || ':' ||
    ContatoreUtilizzi FROM Kvz_ContatoriDettaglio WHERE Codice IN ('3001004', '3001009') ORDER BY 1"
  local generali="SELECT Codice || ':' || ContatoreUtilizzi FROM Kvz_ContatoriCodici WHERE Codice IN ('3001004', '3001009') ORDER BY 1"
  local copia="CREATE TEMP TABLE s AS SELECT * FROM Kvz_AnagSimboli WHERE ModelloRiclassific = 'CE' AND NomeSimbolo = 'VENDITE';
    UPDATE s SET ModelloRiclassific = 'ADDETTI'; INSERT INTO Kvz_AnagSimboli SELECT * FROM s;
    CREATE TEMP TABLE p AS SELECT * FROM Kvz_SimboliPianoBase WHERE ModelloRiclassific = 'CE' AND NomeSimbolo = 'VENDITE';
    UPDATE p SET ModelloRiclassific = 'ADDETTI'; INSERT INTO Kvz_SimboliPianoBase SELECT * FROM p"
  local salvati salvatiGenerali
  fresh
  # VENDITE over a range, in CE's model and in the code ADDETTI; 3001009, in the range, not in the ledger.
  q "UPDATE Kvz_SimboliPianoBase SET TipoOpeConto = TipoOpeConto - TipoOpeConto % 65536 + 6, ValDaConto = '3001001',
     ValAConto = '3001999' WHERE ModelloRiclassific = 'CE' AND NomeSimbolo = 'VENDITE'; $copia;
     CREATE TEMP TABLE c AS SELECT * FROM Kvz_AnagConti WHERE ContoKvz = '3001008'; UPDATE c SET ContoKvz = '3001009';
     INSERT INTO Kvz_AnagConti SELECT * FROM c"
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    --cell "$righe:Codice=VP:Descrizione=Valore della produzione" --save
  checked "CE saved with VENDITE over a range"
  try open $docs.DCodExtracont --find --set Codice=ADDETTI --save --edit "--cell=Mesi:3:Formula=32+_VENDITE*0" --save
  checked "ADDETTI saved with VENDITE in March"
  salvati=$(q "$usi" | grep 3001004) salvatiGenerali=$(q "$generali" | grep 3001004)
  stored "SELECT COUNT(*) FROM Kvz_ContatoriDettaglio WHERE Codice = '3001004' AND ModelloRiclassific IN ('CE', 'ADDETTI')" 8
  stored "$generali" "3001004:8
3001009:8"
  try --yes open $docs.DAnagConti --find --set ContoKvz=3001004 --save --delete
  checked "the delete of 3001004"
  stored "SELECT COUNT(*) FROM Kvz_ContatoriDettaglio WHERE Codice = '3001004'" 0
  try open KvzNet.KvzMod.KvzBatch.ImportaSaldi --set "Importazione saldi fino al mese:=12" --set "anno:=2026" --run
  checked "the import that makes 3001004 again and removes 3001009"
  stored "SELECT ContoKvz FROM Kvz_AnagConti WHERE ContoKvz IN ('3001004', '3001009')" 3001004
  stored "$usi" "$salvati"
  stored "$generali" "$salvatiGenerali
3001009:0"
  # A fresh save of both finds the uses as the import left them.
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    --cell "$righe:Codice=VP:Descrizione=Valore prod." --save
  checked "CE saved again"
  try open $docs.DCodExtracont --find --set Codice=ADDETTI --save --edit "--cell=Mesi:3:Formula=33+_VENDITE*0" --save
  checked "ADDETTI saved again"
  stored "$usi" "$salvati"
  stored "$generali" "$salvatiGenerali
3001009:0"
  # An account made in the register inside the range counts as one the import makes.
  try open $docs.DAnagConti --new --set ContoKvz=3001009 "--set=Descrizione=Vendite nuove" --save
  checked "3001009 made in the register"
  stored "$generali" "$salvatiGenerali
3001009:8"
}

# A cost centre taken off an account in the register: with a base plan, adjustments and a budget
# carried into the account, the save asks, naming them; nobody to answer keeps everything; confirmed,
# its base plan and budget go, and what it carried goes off the account and the levels above. A
# centre with nothing goes without a question, its empty base plan with it.
case_centre_remove() {
  local livelli="SELECT r.ContoKvz || ':' || CAST(ROUND(SUM(r.ImportoRateo)) AS BIGINT) FROM Kvz_PianoBaseR r
    WHERE r.ContoKvz IN ('20', '2001', '2001001') AND r.CentroCommessa = '' GROUP BY r.ContoKvz ORDER BY 1"
  local budget="SELECT b.ContoKvz || ':' || b.CentroCommessa || ':' || CAST(ROUND(SUM(r.ImportoMese)) AS BIGINT)
    FROM Kvz_BudgetT b JOIN Kvz_BudgetR r ON r.IDBudget = b.IDBudget GROUP BY b.IDBudget, b.ContoKvz, b.CentroCommessa
    ORDER BY b.ContoKvz, b.CentroCommessa"
  local man="SELECT (SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE ContoKvz = '2001001' AND CentroCommessa = 'MAN')
    || ':' || (SELECT COUNT(*) FROM Kvz_PianoBaseT WHERE ContoKvz = '2001001' AND CentroCommessa = 'MAN')
    || ':' || (SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE ContoKvz = '2001001' AND CentroCommessa = 'MAN')
    || ':' || (SELECT COUNT(*) FROM Kvz_BudgetT WHERE ContoKvz = '2001001' AND CentroCommessa = 'MAN')"
  local prima togli=(open $docs.DAnagConti --find --set ContoKvz=2001001 --save --edit)
  fresh
  prima=$(q "$livelli")
  try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=2001001" --cell "Righe budget:Mese=3:Importo=1000" --save
  checked "the budget of 2001001"
  try open $docs.BDSelezBudget --row "Conti:Conto Kvz=2001001" --dblclick "Centri commesse:CentroCommessa=MAN" \
    --cell "Righe budget:Mese=3:Importo=400" --save
  checked "the budget of MAN on 2001001"
  try --answer "Le salvo?=yes" --answer "cancellarli?=yes" open $docs.BDSelezAssestamento \
    --row "Conti:Conto Kvz=2001001" --dblclick "Centri commesse:CentroCommessa=MAN" --set "Importo totale=1200" \
    --press "&Ripartizione" --close
  checked "the adjustments of MAN on 2001001"
  stored "$budget" "20::1400
2001::1400
2001001::1400
2001001:MAN:400"
  [[ $(q "$livelli") != "$prima" ]] || fail "the adjustments of MAN did not reach 2001001: $prima"
  stored "$man" "1:1:12:1"
  # Nobody to answer: nothing goes.
  try "${togli[@]}" --delete-row "Centri/Commesse:Codice=MAN" --save
  expect_rc 1
  said "Togliere il centro di costo MAN dal conto 2001001 dell'esercizio 2026? Ha un piano base con importi e un budget: con esso vengono cancellati il suo piano base e i suoi budget"
  stored "$man" "1:1:12:1"
  stored "$budget" "20::1400
2001::1400
2001001::1400
2001001:MAN:400"
  # Confirmed: its base plan and budget go, and what it carried into the account.
  try --yes "${togli[@]}" --delete-row "Centri/Commesse:Codice=MAN" --save
  checked "MAN taken off 2001001"
  stored "$man" "0:0:0:0"
  stored "$budget" "20::1000
2001::1000
2001001::1000"
  stored "$livelli" "$prima"
  # A centre with nothing in it goes without a question, with its empty base plan.
  try "${togli[@]}" --add-row Centri/Commesse --cell Centri/Commesse:12:Codice=COM --save
  checked "COM split on 2001001"
  stored "SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE ContoKvz = '2001001' AND CentroCommessa = 'COM'" 12
  try "${togli[@]}" --delete-row "Centri/Commesse:Codice=COM" --save
  checked "COM taken off 2001001"
  not_said "Togliere"
  stored "SELECT COUNT(*) FROM Kvz_PianoBaseT WHERE ContoKvz = '2001001' AND CentroCommessa = 'COM'" 0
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
    --cell "$righe:Codice=ADD:Formula=_ADDETTI*2" --save
  checked "CE saved while its symbol ADDETTI reads no code"
  stored "$letti" "$prima"
  try open $docs.DCodExtracont --new --set Codice=ADDETTI --set=Descrizione=Addetti --cell=Mesi:1:Formula=10 --save
  checked "ADDETTI made anew"
}

# A model formula that is no formula is refused, naming its row and column: nothing is stored and
# the row's formulas count what they counted.
case_row_mistyped() {
  fresh
  local va="SELECT Formula FROM Kvz_RiclassificazioneRighe WHERE ModelloRiclassific = 'CE' AND CodRiclassificato = 'VA'"
  local before
  before=$(q "$va")
  for text in "_RVP-_RCE*(" "(_RVP-_RCE" "_RVP-"; do
    try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
      --cell "$righe:Codice=VA:Formula=$text" --save
    expect_rc 1
    said "Formula non valida: riga 3, codice VA, Formula \"$text\""
    stored "$va" "$before"
  done
  checked "VA's formula refused" 1
}

# A budget code the accounts name, and a company symbols read, go only when the user agrees: with
# nobody to answer nothing is removed; told yes, the accounts name no code.
case_codes_in_use() {
  fresh
  q "INSERT INTO Kvz_CodiciBudget (CodiceBudget, Descrizione) VALUES ('BC1', 'Prova');
     UPDATE Kvz_AnagConti SET CodiceBudget = 'BC1' WHERE Esercizio = 2026 AND ContoKvz IN ('3001001', '3001002')" >/dev/null
  try open $docs.DCodBudget --find --set "Codice budget=BC1" --save --delete
  [[ $rc == 1 && $out == *"Lo usano i conti 3001001 (2026), 3001002 (2026)"* ]] || fail "BC1 unanswered: exit $rc"
  stored "SELECT COUNT(*) FROM Kvz_CodiciBudget WHERE CodiceBudget = 'BC1'" 1
  try --yes open $docs.DCodBudget --find --set "Codice budget=BC1" --save --delete
  checked "the delete of BC1"
  stored "SELECT (SELECT COUNT(*) FROM Kvz_CodiciBudget WHERE CodiceBudget = 'BC1') || ':' ||
    (SELECT COUNT(*) FROM Kvz_AnagConti WHERE CodiceBudget = 'BC1')" "0:0"
  # The symbol's row alone: enough for the question.
  q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, DataSource, Server, UserID) VALUES ('AZ2', 'Consociata', 'az2', 'srv', 'kvz');
     INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo, UsaAziendaEsterna, Azienda)
     VALUES (2026, 'CE', 'XAZ', 0, 1, 'AZ2')" >/dev/null
  try open $docs.DAziende --find --set Azienda=AZ2 --save --delete
  [[ $rc == 1 && $out == *"La leggono i simboli XAZ (CE 2026)"* ]] || fail "AZ2 unanswered: exit $rc"
  stored "SELECT COUNT(*) FROM Kvz_Aziende WHERE Azienda = 'AZ2'" 1
  try --yes open $docs.DAziende --find --set Azienda=AZ2 --save --delete
  [[ $rc == 0 ]] || fail "AZ2 confirmed: exit $rc"
  stored "SELECT COUNT(*) FROM Kvz_Aziende WHERE Azienda = 'AZ2'" 0
}

# A base plan that holds amounts goes only when the user agrees; told yes, its amounts go off the
# levels above, a centre's plan takes its split off the account, and a month taken away stays empty.
case_plan_delete() {
  fresh
  local plan=(open $docs.DPianoBase --find --set Esercizio=2026 --set "Conto raggruppato=2004001" --save)
  try "${plan[@]}" --delete
  [[ $rc == 1 && $out == *"Ha saldi contabili: saranno tolti anche dai livelli superiori"* ]] ||
    fail "2004001's plan unanswered: exit $rc"
  stored "SELECT COUNT(*) FROM Kvz_PianoBaseT WHERE Esercizio = 2026 AND ContoKvz = '2004001'" 1
  # A month typed in the plan moves the levels above; an upper level's plan is their sum.
  try "${plan[@]}" --edit "--cell=Righe piano base:Mese=2:SaldoContabile=123,45" --save
  checked "February typed on 2004001's plan"
  try open $docs.DPianoBase --find --set Esercizio=2026 --set "Conto raggruppato=2004" --save --edit \
    "--cell=Righe piano base:Mese=2:SaldoContabile=1" --save
  expect_rc 1
  said "Il conto 2004 ha conti di livello inferiore: il suo piano base e' la somma dei loro."
  try --yes "${plan[@]}" --edit --delete-row "Righe piano base:Mese=12" --save
  checked "December taken off 2004001's plan"
  stored "SELECT COUNT(*) || ':' || SUM(CASE WHEN r.SaldoContabile <> 0 THEN 1 ELSE 0 END) FROM Kvz_PianoBaseR r JOIN Kvz_PianoBaseT t
    ON t.IDPianoBase = r.IDPianoBase WHERE t.Esercizio = 2026 AND t.ContoKvz IN ('2004', '2004001')
    AND t.CentroCommessa = '' AND r.Mese = 12" "2:0"
  try --yes "${plan[@]}" --delete
  checked "the delete of 2004001's plan"
  try --yes open $docs.DPianoBase --find --set Esercizio=2026 --set "Conto raggruppato=2001001" \
    --set "Centro/commessa=MAN" --save --delete
  [[ $out == *"MAN ha un piano base con importi"* ]] || fail "MAN's plan: no question naming what it holds"
  checked "the delete of MAN's plan on 2001001"
  stored "SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2026 AND ContoKvz = '2001001'
    AND CentroCommessa = 'MAN'" 0
}

# A balance typed on a lowest-level account moves every level above it in the save; one typed on
# an upper level is refused.
case_monthly_balances() {
  local livelli="SELECT ContoKvz || ':' || CAST(ROUND(SaldoContabile * 100) AS BIGINT) FROM Kvz_PianoBaseR
    WHERE ContoKvz IN ('30', '3001', '3001001') AND CentroCommessa = '' AND Mese = 3 ORDER BY ContoKvz"
  local prima dopo=""
  fresh
  prima=$(q "$livelli")
  while IFS=: read -r conto centesimi; do dopo+="${dopo:+$'\n'}$conto:$((centesimi + 100000))"; done <<<"$prima"
  try open KvzNet.KvzMod.KvzBatch.InsSaldiMensili --set INS_SAL_MESE=3 --press "&Interroga" \
    --cell "Conti:Conto Kvz=3001001:SaldoContabile=$(q "SELECT SaldoContabile + 1000 FROM Kvz_PianoBaseR
      WHERE ContoKvz = '3001001' AND CentroCommessa = '' AND Mese = 3")" --press "&Salva"
  checked "the balance of 3001001 in March"
  stored "$livelli" "$dopo"
  try open KvzNet.KvzMod.KvzBatch.InsSaldiMensili --set INS_SAL_MESE=3 --press "&Interroga" \
    --cell "Conti:Conto Kvz=3001:SaldoContabile=1" --press "&Salva"
  expect_rc 1
  said "Il conto 3001 ha conti di livello inferiore: il suo saldo e' la somma dei loro."
  stored "$livelli" "$dopo"
}

# The shares of an account: more than the whole refused; a share given after the account's
# adjustment or budget takes its part of it at once, in the register and in each selection that
# types it; a budget share taken away takes its budget away.
case_split_shares() {
  local anag=(open $docs.DAnagConti --find --set ContoKvz=2001001 --save --edit)
  local budget=(open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=2001001")
  local rateo="SELECT CAST(ROUND(SUM(ImportoRateo)) AS BIGINT) FROM Kvz_PianoBaseR WHERE ContoKvz = '2001001' AND CentroCommessa ="
  local quota="SELECT CAST(ROUND(SUM(r.ImportoMese)) AS BIGINT) FROM Kvz_BudgetR r JOIN Kvz_BudgetT t ON t.IDBudget = r.IDBudget
    WHERE t.ContoKvz = '2001001' AND t.CentroCommessa ="
  fresh
  try "${anag[@]}" "--cell=Centri/Commesse:Codice=MAN:RipartizioneBudget=80" \
    "--cell=Centri/Commesse:Codice=PRD:RipartizioneBudget=80" --save
  expect_rc 1
  said "Conto 2001001: le % ripartizione budget dei centri di costo sommano 160.00, oltre il 100%."
  try --answer "Le salvo?=yes" --answer "cancellarli?=yes" open $docs.BDSelezAssestamento \
    --dblclick "Conti:Conto Kvz=2001001" "--set=Importo totale=1800" --press "&Ripartizione" --close
  checked "the adjustments of 2001001"
  try "${anag[@]}" "--cell=Centri/Commesse:Codice=MAN:Ripartizione=25" --save
  checked "MAN's share given after the adjustments"
  stored "$rateo 'MAN'" 450
  # Typed in the selection, a share past the whole is refused there too.
  try open $docs.BDSelezAssestamento --row "Conti:Conto Kvz=2001001" \
    --cell "Centri commesse:CentroCommessa=PRD:Ripartizione=80"
  expect_rc 1
  said "Conto 2001001: le % ripartizione dei centri di costo sommano 105.00, oltre il 100%."
  stored "$rateo 'PRD'" 0
  # Typed in the adjustments selection or in the monthly balances, a share takes its part at once.
  try open $docs.BDSelezAssestamento --row "Conti:Conto Kvz=2001001" \
    --cell "Centri commesse:CentroCommessa=QUA:Ripartizione=30"
  checked "QUA's share typed in the adjustments selection"
  stored "$rateo 'QUA'" 540
  try open KvzNet.KvzMod.KvzBatch.InsSaldiMensili --set INS_SAL_MESE=4 --press "&Interroga" \
    --row "Conti:Conto Kvz=2001001" --cell "Commesse/Centri:Centro/Commessa=MAG:Ripartizione=20" --press "&Salva"
  checked "MAG's share typed in the monthly balances"
  stored "$rateo 'MAG'" 360
  # An adjustment saved on a split without a percentage moves the account's: the others' shares follow.
  try --answer "Le salvo?=yes" open $docs.BDSelezAssestamento --row "Conti:Conto Kvz=2001001" \
    --dblclick "Centri commesse:CentroCommessa=PRD" "--cell=Righe piano base:Mese=5:Assestamento=100" --press "&Salva" --close
  checked "PRD's adjustment after the others' shares"
  stored "$rateo 'QUA'" 570
  try "${anag[@]}" "--cell=Centri/Commesse:Codice=PRD:RipartizioneBudget=40" --save
  checked "PRD's budget share"
  try "${budget[@]}" --cell "Righe budget:Mese=1:Importo=1200" --save
  checked "the budget of 2001001"
  # A budget share typed in the budget selection, or changed in the register, after the budget.
  try open $docs.BDSelezBudget --row "Conti:Conto Kvz=2001001" --cell "Centri commesse:CentroCommessa=MAN:Ripartizione=25"
  checked "MAN's budget share typed in the budget selection"
  stored "$quota 'MAN'" 300
  try "${anag[@]}" "--cell=Centri/Commesse:Codice=MAN:RipartizioneBudget=50" --save
  checked "MAN's budget share changed in the register"
  stored "$quota 'MAN'" 600
  try "${anag[@]}" "--cell=Centri/Commesse:Codice=PRD:RipartizioneBudget=0" --save
  checked "PRD's budget share taken away"
  try "${budget[@]}" --cell "Righe budget:Mese=1:Importo=2400" --save
  checked "the budget of 2001001 doubled"
  stored "SELECT COUNT(*) FROM Kvz_BudgetT WHERE ContoKvz = '2001001' AND CentroCommessa = 'PRD'" 0
}

# An account linked elsewhere by the balance-sheet assignment: what its adjustments carried into
# the balance sheet goes with the link, off the account linked before and its levels, onto the
# new one and its levels; a link cleared takes it off.
case_link_move() {
  fresh
  local g="Conti patrimoniali"
  local rateo="SELECT t.ContoKvz, CAST(r.ImportoRateo AS INTEGER) FROM Kvz_PianoBaseR r JOIN Kvz_PianoBaseT t
    ON t.IDPianoBase = r.IDPianoBase WHERE t.Esercizio = 2026 AND t.ContoKvz IN ('02', '0201', '0201001', '0202', '0202001')
    AND t.CentroCommessa = '' AND r.Mese = 12 ORDER BY t.ContoKvz"
  assign() {
    try open KvzNet.KvzMod.KvzBatch.AssegnaContoPatrim --add-row "$g" "--cell=$g:1:DalConto=2001001" \
      "--cell=$g:1:AlConto=2001001" "--cell=$g:1:ContoPatrimoniale=$1" --run
  }
  assign 0201001
  checked "2001001 linked to 0201001"
  try --answer "Le salvo?=yes" --answer "cancellarli?=yes" open $docs.BDSelezAssestamento \
    --dblclick "Conti:Conto Kvz=2001001" "--set=Importo totale=1800" --press "&Ripartizione" --close
  checked "2001001 adjusted by 1800 over the year"
  stored "$rateo" $'02 1800\n0201 1800\n0201001 1800\n0202 0\n0202001 0'
  assign 0202001
  checked "2001001 linked to 0202001"
  stored "$rateo" $'02 1800\n0201 0\n0201001 0\n0202 1800\n0202001 1800'
  assign ""
  checked "2001001's link cleared"
  stored "$rateo" $'02 0\n0201 0\n0201001 0\n0202 0\n0202001 0'
  # The same through the accounts' register: the link given, then the sign turned.
  try open $docs.DAnagConti --find --set ContoKvz=2001001 --save --edit --set ContoCollegato=0201001 --save
  checked "2001001 linked to 0201001 in its register"
  stored "$rateo" $'02 1800\n0201 1800\n0201001 1800\n0202 0\n0202001 0'
  try open $docs.DAnagConti --find --set ContoKvz=2001001 --save --edit --set InversioneSegno=Si --save
  checked "2001001's sign turned in its register"
  stored "$rateo" $'02 -1800\n0201 -1800\n0201001 -1800\n0202 0\n0202001 0'
}

cases=("$@")
((${#cases[@]})) || cases=(model_delete model_row_delete grouping_delete grouping_member_delete row_readers row_drivers budget_parent_delete
  budget_payment_carried account_delete account_import centre_remove extra_code_delete row_mistyped codes_in_use plan_delete
  monthly_balances split_shares link_move new_unsaved)
for case in "${cases[@]}"; do
  "case_$case"
done
((failed)) && exit 1
echo "nothing was left behind"
