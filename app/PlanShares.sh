#!/usr/bin/env bash
# Shares of adjustments and budgets, and spreads, on copies of the demo job's company: what a
# share given and taken back, a centre's own budget and a spread over months leave, against the
# figures worked out here by hand, each step followed by the company's invariants (kvz_check).
# Usage: PlanShares.sh KVZ KVZ_CHECK DEMO WORKDIR [CASE...]   (no case: all of them)
# DEMO: the demo job's file, or pg:DATABASE:DIR (see LeftBehind.sh).
set -uo pipefail
here=$(dirname "$(realpath "$0")")
kvzbin=$(realpath "$1") checkbin=$(realpath "$2") demo=$3 work=$4
shift 4
docs=KvzNet.KvzMod.KvzDocuments
source "$here/DemoCopySteps.sh"
demo_company kvz_plan_shares_$$
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
checked() {
  local what=$1 faults
  [[ $rc == 0 ]] || fail "$what: exit status $rc, expected 0"
  faults=$("$checkbin" "$company" 2>&1) || fail "$what left faults: $(head -n 8 <<<"$faults")"
}
# Each month's adjustment (or adjusted total, COLUMN) of ACCOUNT's own plan or of a CENTRE's, in cents.
mesi() { # ACCOUNT [CENTRE] [COLUMN]
  echo "SELECT CAST(ROUND(${3:-ImportoRateo} * 100) AS BIGINT) FROM Kvz_PianoBaseR WHERE ContoKvz = '$1'
    AND CentroCommessa = '${2:-}' ORDER BY Mese"
}
flat() { tr '\n' ' ' <<<"$1" | sed 's/ $//'; }
stored_months() { local got; got=$(flat "$(q "$(mesi "$@")")"); [[ $got == "$want" ]] || fail "$1 ${2:-}: months \"$got\", expected \"$want\""; }
adjust() { try --answer "Le salvo?=yes" --answer "cancellarli?=yes" open $docs.BDSelezAssestamento "$@" --press "&Salva" --close; }

# A share given to PRD takes its part of the account's adjustment; taken back to 0 (in the
# selection or in the register) it takes it off PRD at once, and what follows (PRD's plan typed
# to 0, PRD taken off the account) leaves the account's typed adjustment, and the levels above, as
# they are: PRD carried nothing into the account.
case_share_zero() {
  local livelli="SELECT ContoKvz || ':' || CAST(ROUND(ImportoRateo * 100) AS BIGINT) FROM Kvz_PianoBaseR
    WHERE ContoKvz IN ('2001001', '2001', '20') AND CentroCommessa = '' AND Mese = 3 ORDER BY 1"
  local prd="SELECT CAST(ROUND(SUM(ImportoRateo) * 100) AS BIGINT) FROM Kvz_PianoBaseR WHERE ContoKvz = '2001001' AND CentroCommessa = 'PRD'"
  local where
  for where in selection register; do
    fresh
    local prima
    prima=$(q "SELECT ContoKvz || ':' || CAST(ROUND((ImportoRateo + 1000) * 100) AS BIGINT) FROM Kvz_PianoBaseR
      WHERE ContoKvz IN ('2001001', '2001', '20') AND CentroCommessa = '' AND Mese = 3 ORDER BY 1")
    adjust --dblclick "Conti:Conto Kvz=2001001" "--cell=Righe piano base:Mese=3:Assestamento=1000"
    checked "the March adjustment of 2001001"
    stored "$livelli" "$prima"
    try open $docs.BDSelezAssestamento --row "Conti:Conto Kvz=2001001" --cell "Centri commesse:CentroCommessa=PRD:Ripartizione=40"
    checked "PRD's share of 40"
    stored "$prd" 40000
    if [[ $where == selection ]]; then
      try open $docs.BDSelezAssestamento --row "Conti:Conto Kvz=2001001" --cell "Centri commesse:CentroCommessa=PRD:Ripartizione=0"
    else
      try open $docs.DAnagConti --find --set ContoKvz=2001001 --save --edit "--cell=Centri/Commesse:Codice=PRD:Ripartizione=0" --save
    fi
    checked "PRD's share back to 0 in the $where"
    stored "$prd" 0
    adjust --row "Conti:Conto Kvz=2001001" --dblclick "Centri commesse:CentroCommessa=PRD" "--cell=Righe piano base:Mese=3:Assestamento=0"
    checked "PRD's March typed 0"
    stored "$livelli" "$prima"
    try --yes open $docs.DAnagConti --find --set ContoKvz=2001001 --save --edit --delete-row "Centri/Commesse:Codice=PRD" --save
    checked "PRD taken off 2001001"
    stored "$livelli" "$prima"
  done
}

# RSV's plan of 2201002 made again by the balance import up to May (after a rebuild took off the
# plan the imports had left it) holds five months when its share of 2 % is typed in the monthly
# balances: the months their save adds take their share of the account's October adjustment too.
case_months_added() {
  local batch=KvzNet.KvzMod.KvzBatch rsv="SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE ContoKvz = '2201002' AND CentroCommessa = 'RSV'"
  fresh
  try open $batch.ImportaSaldi --set "Importazione saldi fino al mese:=3" --set anno:=2026 --run
  try open $batch.ImportaSaldi --set "Importazione saldi fino al mese:=3" --set anno:=2026 --run
  checked "the balances imported twice up to March"
  try open $docs.BDRicostruzAssestamento "--set=Per l'esercizio:=2026" \
    --press "Annulla dal piano dei conti KVZ i centri e le commesse non utilizzati, non ripartiti e non assestatii" --run
  checked "the rebuild"
  try open $batch.ImportaSaldi --set "Importazione saldi fino al mese:=5" --set anno:=2026 --run
  checked "the balances imported up to May"
  stored "$rsv" 5
  adjust --dblclick "Conti:Conto Kvz=2201002" --set=Totale=Si "--cell=Righe piano base:Mese=10:Totale=16615,71"
  checked "the October total of 2201002"
  try open $batch.InsSaldiMensili --press INS_SAL_TIPO_CONTO_TUTTI --press "Anche conti non modificati" --set INS_SAL_MESE=1 \
    --press "&Interroga" "--row=Conti:Conto Kvz=2201002" --cell=Commesse/Centri:Centro/Commessa=RSV:SaldoContabile=24759,58 \
    --cell=Commesse/Centri:Centro/Commessa=RSV:Ripartizione=2 --press "&Salva"
  checked "RSV's January balance and share of 2 %"
  stored "$rsv" 12
  stored "SELECT CAST(ROUND(ImportoRateo * 100) AS BIGINT) FROM Kvz_PianoBaseR WHERE ContoKvz = '2201002'
    AND CentroCommessa = 'RSV' AND Mese = 10" 23030
}

# A centre's own budget moves its account's, and the account's budget shares follow: MAN's March
# 100 then 200, PRD's share 25 %, then MAN's budget deleted.
case_budget_shares() {
  local b="SELECT b.ContoKvz || ':' || b.CentroCommessa || ':' || CAST(ROUND(r.ImportoMese * 100) AS BIGINT) FROM Kvz_BudgetT b
    JOIN Kvz_BudgetR r ON r.IDBudget = b.IDBudget WHERE b.ContoKvz IN ('2001001', '2001', '20') AND r.Mese = 3
    ORDER BY b.ContoKvz, b.CentroCommessa"
  local man=(open $docs.BDSelezBudget --row "Conti:Conto Kvz=2001001" --dblclick "Centri commesse:CentroCommessa=MAN")
  fresh
  try "${man[@]}" --cell "Righe budget:Mese=3:Importo=100" --save
  checked "MAN's own budget"
  try open $docs.DAnagConti --find --set ContoKvz=2001001 --save --edit "--cell=Centri/Commesse:Codice=PRD:RipartizioneBudget=25" --save
  checked "PRD's budget share"
  stored "$b" "20::10000
2001::10000
2001001::10000
2001001:MAN:10000
2001001:PRD:2500"
  try "${man[@]}" --cell "Righe budget:Mese=3:Importo=200" --save
  checked "MAN's own budget changed"
  stored "$b" "20::20000
2001::20000
2001001::20000
2001001:MAN:20000
2001001:PRD:5000"
  # A child's budget carried into a parent with a share moves the share too.
  try open $docs.DAnagConti --find --set ContoKvz=2001 --save --edit --add-row Centri/Commesse \
    --cell Centri/Commesse:1:Codice=QUA --cell Centri/Commesse:Codice=QUA:RipartizioneBudget=10 --save
  checked "QUA's budget share on 2001"
  try "${man[@]}" --cell "Righe budget:Mese=3:Importo=300" --save
  checked "MAN's own budget changed again"
  stored "SELECT CAST(ROUND(r.ImportoMese * 100) AS BIGINT) FROM Kvz_BudgetT b JOIN Kvz_BudgetR r ON r.IDBudget = b.IDBudget
    WHERE b.ContoKvz = '2001' AND b.CentroCommessa = 'QUA' AND r.Mese = 3" 3000
  try --yes open $docs.DBudget --find --set Esercizio=2026 "--set=Conto raggruppato=2001001" --set CentroCommessa=MAN --save --delete
  checked "MAN's budget deleted"
  stored "$b" "20::0
2001::0
2001:QUA:0
2001001::0
2001001:PRD:0"
}

# A centre's budget share takes its share of the account's VAT with its rows (the share's own
# rows have no VAT code): C26007 at 88 % of 3001007's April of 18,282.86 at 10 %, settled in May.
case_share_taxes() {
  local tasse="SELECT b.CentroCommessa || ':' || CAST(ROUND(r.ImpostaMese * 100) AS BIGINT) FROM Kvz_BudgetT b
    JOIN Kvz_BudgetFinanzR r ON r.IDBudgetFinanz = b.IDBudgetFinanz WHERE b.ContoKvz = '3001007' AND r.Mese = 5
    ORDER BY b.CentroCommessa"
  fresh
  try open $docs.BDSelezBudget --row "Conti:Conto Kvz=3001007" "--cell=Centri commesse:CentroCommessa=C26007:Ripartizione=88"
  checked "C26007's budget share of 88"
  try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=3001007" "--cell=Righe budget:Mese=4:Importo=18282,86" \
    "--cell=Righe budget:Mese=4:CodiceIVA=10" --press CREA_BUDGET_FINANZ --save
  checked "3001007's April with VAT"
  stored "$tasse" ":-182829
C26007:-160889"
}

# A month broken into detail lines keeps them adding up to its adjustment when a centre's save
# carries a change into it: the typed line stays, the change goes into a line of its own, one per
# origin over the saves.
case_detail_carried() {
  local linee="SELECT d.Riga || ':' || d.Descrizione || ':' || CAST(ROUND(d.ImportoRateoDett * 100) AS BIGINT)
    FROM Kvz_PianoBaseRDett d JOIN Kvz_PianoBaseR r ON r.IDPianoBase = d.IDPianoBase AND r.Mese = d.Mese
    WHERE r.ContoKvz = '3001001' AND r.CentroCommessa = '' AND r.Mese = 3 ORDER BY d.Riga"
  local marzo="SELECT CAST(ROUND(ImportoRateo * 100) AS BIGINT) - 3425643 FROM Kvz_PianoBaseR
    WHERE ContoKvz = '3001001' AND CentroCommessa = '' AND Mese = 3"
  local c26007=(--row "Conti:Conto Kvz=3001001" --dblclick "Centri commesse:CentroCommessa=C26007")
  fresh
  adjust --dblclick "Conti:Conto Kvz=3001001" "--dblclick=Righe piano base:Mese=3" \
    "--cell=Dettaglio assestamento:1:Descrizione2=Riga 1" "--cell=Dettaglio assestamento:1:Importo2=34256,43" --press "Aggio&rna"
  checked "3001001's March in one detail line"
  stored "$linee" "1:Riga 1:3425643"
  local total
  for total in 31933,75 1200; do
    adjust "${c26007[@]}" "--set=Importo totale=$total" --press "&Ripartizione"
    checked "C26007's year of $total spread"
    stored "$linee" "1:Riga 1:3425643
2:Riportato da 3001001 C26007:$(q "$marzo")"
  done
  stored "SELECT CAST(ROUND(ImportoRateo * 100) AS BIGINT) FROM Kvz_PianoBaseR WHERE ContoKvz = '3001001'
    AND CentroCommessa = 'C26007' AND Mese = 3" 10000
}

# Spreads add up to what was typed, to the cent, the remainder in the last month; a negative
# quarter is spread as a negative year is; a month whose value went back to 0 in the spread by
# values gets 0.
case_spreads() {
  local want
  fresh
  adjust --dblclick "Conti:Conto Kvz=2001003" "--set=Importo totale=1000" --press "&Ripartizione"
  checked "a yearly adjustment of 1,000.00"
  want="8333 8333 8333 8333 8333 8333 8333 8333 8333 8333 8333 8337"
  stored_months 2001003
  stored "SELECT CAST(ROUND(SUM(ImportoRateo) * 100) AS BIGINT) FROM Kvz_PianoBaseR WHERE ContoKvz IN ('2001', '20') AND CentroCommessa = ''" 200000
  adjust --dblclick "Conti:Conto Kvz=2001002" --press Trimestrale "--set=Trim. I=300" "--set=Trim. II=-300" --press "&Ripartizione"
  checked "quarters of 300 and -300"
  want="10000 10000 10000 -10000 -10000 -10000 0 0 0 0 0 0"
  stored_months 2001002
  local m="Ripartizioni assestamento"
  adjust --dblclick "Conti:Conto Kvz=2001004" "--set=Importo totale=1200" --press "&Perc" --cell "$m:Mese=1:Dati=1" \
    --cell "$m:Mese=2:Dati=1" --press "Calcola % e ratei" --cell "$m:Mese=2:Dati=0" --press "Aggio&rna"
  checked "a spread by values, February back to 0"
  want="120000 0 0 0 0 0 0 0 0 0 0 0"
  stored_months 2001004 "" TotaleAssestato
  adjust --dblclick "Conti:Conto Kvz=2001005" "--set=Importo totale=100" --press "&Perc" --cell "$m:Mese=1:Dati=1" \
    --cell "$m:Mese=2:Dati=1" --cell "$m:Mese=3:Dati=1" --press "Aggio&rna"
  checked "a spread by values in thirds"
  want="3333 3333 3334 0 0 0 0 0 0 0 0 0"
  stored_months 2001005 "" TotaleAssestato
  # A budget quarter of 100 and a year of 1,000.
  try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=2001006" --press BDG_PER_TRIMESTRE "--set=1° trimestre=100" \
    --press BDG_RIPARTISCI --save
  checked "a budget quarter of 100"
  local got
  got=$(flat "$(q "SELECT CAST(ROUND(r.ImportoMese * 100) AS BIGINT) FROM Kvz_BudgetT b JOIN Kvz_BudgetR r ON r.IDBudget = b.IDBudget
    WHERE b.ContoKvz = '2001006' AND b.CentroCommessa = '' ORDER BY r.Mese")")
  [[ $got == "3333 3333 3334 0 0 0 0 0 0 0 0 0" ]] || fail "the budget of 2001006: months \"$got\""
}

# The year's accounts copied into the next: each split copied stands on a base plan of its own
# (twelve empty months), and the accounts made inside the range of a symbol of the new year's
# model are counted as its uses.
case_duplication() {
  local righe="Righe riclassificazioni"
  fresh
  out=$("$kvzbin" --db "$company" --date 31/12/2027 open $docs.DModelliRiclassific --new --set ModelloRiclassific=P27 \
    --set=Descrizione=Prova --add-row "$righe" "--cell=$righe:1:Codice=MP" "--cell=$righe:1:Descrizione=Materie" \
    --dblclick "$righe:1:Formula" --press "Piano base" --press "Definisci nuovo simbolo" --set PB_SYMB_NOME_SIMBOLO=MAT \
    --press PB_SYMB_SEL_SALDO "--set=PB_SYMB_OPE_CONTO=Compreso tra" --set PB_SYMB_CONTO_DA=20 --set PB_SYMB_CONTO_A=2001zzz \
    --press OK "--set=Formula :=_MAT" --press OK --save 2>&1 </dev/null)
  rc=$?
  checked "a model of 2027 with a symbol over 20..2001zzz"
  try open KvzNet.KvzMod.KvzBatch.DuplicaContiEsercizio "--set=Duplicare il piano dei conti a partire dall'esercizio:=2026" \
    "--set=nel nuovo esercizio:=2027" --run
  checked "the duplication of 2026 into 2027"
  stored "SELECT (SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2027) || ':' ||
    (SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2026)" "$(q "SELECT COUNT(*) || ':' || COUNT(*)
    FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2026")"
  stored "SELECT COUNT(*) FROM Kvz_CentriCommPianoConti c WHERE c.Esercizio = 2027 AND (SELECT COUNT(*) FROM Kvz_PianoBaseR r
    JOIN Kvz_PianoBaseT t ON t.IDPianoBase = r.IDPianoBase WHERE t.Esercizio = 2027 AND t.ContoKvz = c.ContoKvz
    AND t.CentroCommessa = c.CentroCommessa AND t.TipoCentroComm = c.Tipo AND r.ImportoRateo = 0 AND r.SaldoContabile = 0) <> 12" 0
  stored "SELECT COALESCE(SUM(ContatoreUtilizzi), 0) FROM Kvz_ContatoriCodici WHERE Esercizio = 2027 AND TipoCodice % 65536 = 0" \
    "$(q "SELECT COUNT(*) FROM Kvz_AnagConti WHERE Esercizio = 2027 AND ContoKvz BETWEEN '20' AND '2001zzz'")"
}

# A balance-sheet account's budget is a stock at each month's end: it schedules no payments (on
# it nor on the levels above), and its "Progressivo" is the month's figure.
case_balance_sheet() {
  local bdg=(open $docs.BDSelezBudget --press Patrimoniali --press "&Interroga" --dblclick "Conti:Conto Kvz=0401001")
  fresh
  try "${bdg[@]}" "--set=Totale budget=3720000" --press BDG_RIPARTISCI --save
  checked "a stock of 310,000 a month budgeted on 0401001"
  stored "SELECT b.ContoKvz || ':' || CAST(ROUND(SUM(r.ImportoMese)) AS BIGINT) FROM Kvz_BudgetT b JOIN Kvz_BudgetR r
    ON r.IDBudget = b.IDBudget WHERE b.ContoKvz IN ('04', '0401', '0401001') AND r.Mese = 12 GROUP BY b.ContoKvz ORDER BY b.ContoKvz" \
    "04:310000
0401:310000
0401001:310000"
  stored "SELECT COUNT(*) FROM Kvz_BudgetT b JOIN Kvz_BudgetFinanzR f ON f.IDBudgetFinanz = b.IDBudgetFinanz
    WHERE b.ContoKvz IN ('04', '0401', '0401001') AND (f.ImportoMese <> 0 OR f.ImpostaMese <> 0 OR f.ImportoMeseAnnoSucc <> 0)" 0
  try "${bdg[@]}" --show
  grep -Eq '^ +12 +12 +310000\.00 +310000\.00' <<<"$out" || fail "December's Progressivo is not the month's 310000.00"
}

# A new cost centre LAB with a model of its own: its direct margin (a March balance of 100.01 on an
# account the ledger splits, half of an April adjustment of 2,221.02 on an account split in full
# between it and MAN) is counted in its model and, unless it is in DIRTOT, again in CDCCOM's common
# part. Its model's save asks (nobody answering saves nothing); answered, the centres' EBITDA of
# grouping CDC adds up to CE's month by month, and so after LAB is re-shared, taken off an account
# and its model deleted (which asks to take it off DIRTOT).
case_new_centre() {
  local lab=(open $docs.DModelliRiclassific --new --set ModelloRiclassific=LAB --set RCL_COPIA_DA=PRD --press RCL_COPIA --save)
  local centres="Centri/Commesse" m mesi=() prd=()
  fresh
  q "INSERT INTO Erp_CostCenters (CostCenter, Description) VALUES ('LAB', 'Laboratorio')" >/dev/null
  # Two of PRD's heads move to LAB.
  for m in $(seq 1 12); do
    mesi+=(--cell "Mesi:$m:Formula=2")
    prd+=(--cell "Mesi:$m:Formula=$(q "SELECT CAST(Formula AS INTEGER) - 2 FROM Kvz_CodExtracontabiliMesi
      WHERE Esercizio = 2026 AND CodExtracont = 'ADD_PRD' AND Mese = $m")")
  done
  try open $docs.DCodExtracont --new --set Codice=ADD_LAB "--set=Descrizione=Addetti del laboratorio" "${mesi[@]}" --save
  checked "LAB's headcount"
  try open $docs.DCodExtracont --find --set Codice=ADD_PRD --save --edit "${prd[@]}" --save
  checked "PRD's headcount less LAB's"
  local n
  n=$(q "SELECT COUNT(*) + 1 FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2026 AND ContoKvz = '3001001'")
  try open $docs.DAnagConti --find --set ContoKvz=3001001 --save --edit --add-row $centres "--cell=$centres:$n:Tipo=Centro di costo" \
    --cell $centres:$n:Codice=LAB --save
  checked "LAB on 3001001, which the ledger splits"
  try open KvzNet.KvzMod.KvzBatch.InsSaldiMensili --set INS_SAL_MESE=3 --press "&Interroga" --row "Conti:Conto Kvz=3001001" \
    "--cell=Commesse/Centri:CentroCommessa=LAB:SaldoContabile=100.01" --press "&Salva"
  checked "LAB's March balance on 3001001"
  adjust --dblclick "Conti:Conto Kvz=2103002" "--cell=Righe piano base:Mese=4:Assestamento=2221.02"
  checked "the April adjustment of 2103002, split over no centre"
  try open $docs.DAnagConti --find --set ContoKvz=2103002 --save --edit --add-row $centres "--cell=$centres:1:Tipo=Centro di costo" \
    --cell $centres:1:Codice=LAB --cell $centres:1:Ripartizione=50 --add-row $centres "--cell=$centres:2:Tipo=Centro di costo" \
    --cell $centres:2:Codice=MAN --cell $centres:2:Ripartizione=50 --save
  checked "2103002 split in full between LAB and MAN"
  try "${lab[@]}"
  [[ $rc != 0 ]] || fail "LAB's model saved with nobody answering"
  said "non è nei simboli DIRTOT (CDCCOM)"
  stored "SELECT COUNT(*) FROM Kvz_RiclassificazioneTesta WHERE Esercizio = 2026 AND ModelloRiclassific = 'LAB'" 0
  try --answer "aggiungerlo?=yes" "${lab[@]}"
  checked "LAB's model, LAB added to DIRTOT"
  stored "SELECT COUNT(*) FROM Kvz_ElencoContiSimboloPBase WHERE Esercizio = 2026 AND NomeSimbolo = 'DIRTOT' AND CentroCommessa = 'LAB'" 1
  centres_add_up "LAB added" "10001 -111051"
  try open $docs.DAnagConti --find --set ContoKvz=2103002 --save --edit --cell $centres:Codice=LAB:Ripartizione=20 \
    --cell $centres:Codice=MAN:Ripartizione=80 --save
  checked "2103002 shared again, LAB 20 %"
  centres_add_up "LAB re-shared" "10001 -44420"
  try --yes open $docs.DAnagConti --find --set ContoKvz=3001001 --save --edit --delete-row "$centres:Codice=LAB" --save
  checked "LAB taken off 3001001"
  centres_add_up "LAB taken off 3001001" "0 -44420"
  # LAB's model deleted: its margin left in DIRTOT would be counted by no model.
  local del=(open $docs.DModelliRiclassific --find --set ModelloRiclassific=LAB --save --delete)
  try --answer "Cancellare il modello=yes" "${del[@]}"
  [[ $rc != 0 ]] || fail "LAB's model deleted with nobody answering"
  said "è nei simboli DIRTOT (CDCCOM)"
  stored "SELECT COUNT(*) FROM Kvz_RiclassificazioneTesta WHERE Esercizio = 2026 AND ModelloRiclassific = 'LAB'" 1
  try --answer "toglierlo?=yes" --yes "${del[@]}"
  checked "LAB's model deleted, LAB taken off DIRTOT"
  stored "SELECT COUNT(*) FROM Kvz_ElencoContiSimboloPBase WHERE Esercizio = 2026 AND NomeSimbolo = 'DIRTOT' AND CentroCommessa = 'LAB'" 0
  for m in $(seq 1 12); do prd[m * 2 - 1]="Mesi:$m:Formula=$(q "SELECT CAST(Formula AS INTEGER) + 2 FROM Kvz_CodExtracontabiliMesi
    WHERE Esercizio = 2026 AND CodExtracont = 'ADD_PRD' AND Mese = $m")"; done
  try open $docs.DCodExtracont --find --set Codice=ADD_PRD --save --edit "${prd[@]}" --save
  checked "PRD's headcount back"
  centres_add_up "LAB's model deleted" ""
}

# After WHAT: CE, CDCCOM and the grouping CDC run on the adjusted values; each month the centres'
# EBITDA adds up to CE's and their direct margins to the adjusted balances in the base plan of the
# centres with a model (each centre's row rounded to the cent), and LAB's direct margins of March and
# April are WANT (cents).
centres_add_up() {
  local what=$1 want=$2 model
  for model in CE CDCCOM; do
    try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
      "--set=Tipo dato=Valore assestato" --set RCL_PBASE_SEL_PER_CODICE=Si --set RCL_PBASE_TUTTI_MOD=No \
      --set RCL_PBASE_MODELLO=$model --set RCL_PBASE_MODELLO_A=$model --run
    checked "$what: $model's run"
  done
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
    "--set=Tipo dato=Valore assestato" --set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=CDC --run
  checked "$what: the run of grouping CDC"
  local kind="TipoDatoPianoBase % 65536 = 3" cdc="SELECT SUM(g.Valore) FROM Kvz_Riclassificato g WHERE g.Esercizio = 2026
    AND g.ModelloRiclassific = 'CDC' AND g.Mese = c.Mese AND g.TipoDatoPianoBase % 65536 = 3 AND g.CodRiclassificato"
  local off
  off=$(q "SELECT c.Mese FROM Kvz_Riclassificato c WHERE c.Esercizio = 2026 AND c.ModelloRiclassific = 'CE' AND c.$kind
    AND c.CodRiclassificato = 'MOL' AND (ABS(($cdc = 'MOL') - c.Valore) > 0.115 OR ABS(($cdc = 'MD') - (SELECT
      SUM(CASE WHEN b.TipoMastro % 65536 = 4 THEN 1 ELSE -1 END * CASE WHEN b.ImportoRateo = 0 THEN b.SaldoContabile
        ELSE b.TotaleAssestato END) FROM Kvz_PianoBaseR b WHERE b.Esercizio = 2026 AND b.Mese = c.Mese
      AND b.TipoCentroComm % 65536 = 0 AND b.CentroCommessa IN (SELECT t.ModelloRiclassific FROM Kvz_RiclassificazioneTesta t
        WHERE t.Esercizio = 2026 AND t.TipoModello % 65536 = 2))) > 0.115) ORDER BY c.Mese")
  [[ -z $off ]] || fail "$what: the centres do not add up to CE in months $(flat "$off")"
  stored "SELECT CAST(ROUND(Valore * 100) AS BIGINT) FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'LAB'
    AND CodRiclassificato = 'MD' AND $kind AND Mese IN (3, 4) ORDER BY Mese" "$(tr ' ' '\n' <<<"$want")"
}

cases=("$@")
[[ ${#cases[@]} -gt 0 ]] || cases=(share_zero budget_shares share_taxes detail_carried spreads duplication balance_sheet new_centre months_added)
for case in "${cases[@]}"; do "case_$case"; done
[[ $failed == 0 ]] && echo "every share and spread is the figure worked out by hand"
exit $failed
