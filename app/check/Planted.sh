#!/usr/bin/env bash
# Faults planted in copies of the demo job's company, each on a fresh copy and each named by
# kvz_check with its rule; the finished company, one with a symbol reading the months up to May,
# one with a parent's own budget saved before its child's, one with the child's instalments
# carried up, one with code and result symbols over a budget's figures, one with an average of half
# a cent and one whose result symbol reads a removed row are clean.
# Usage: Planted.sh KVZ KVZ_CHECK DEMO WORKDIR
# DEMO: the demo job's file, or pg:DATABASE:DIR, the database the demo job left on the test run's
# PostgreSQL server (KVZ_TEST_PG) and the job's folder, copied by the server.
set -uo pipefail
here=$(realpath "$(dirname "$0")/..")  # the app folder, with the demo copy steps
kvzbin=$(realpath "$1") checkbin=$(realpath "$2") demo=$3 work=$4
docs=KvzNet.KvzMod.KvzDocuments righe="Righe riclassificazioni"
# shellcheck source=../DemoCopySteps.sh
source "$here/DemoCopySteps.sh"
demo_company kvz_planted_$$
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
check() { out=$("$checkbin" "$company" --year 2026 --results all --drivers 2>&1); rc=$?; }

# RULE, the first words of the line that names the fault ("RULE: year 2026, CODE, CENTRE, month M"),
# what is planted, then the statements.
plant() {
  local rule=$1 line=$2
  case=$3
  shift 3
  fresh
  for s in "$@"; do q "$s" >/dev/null || fail "planting: $s"; done
  check
  [[ $rc == 1 ]] || fail "kvz_check exit status $rc, expected 1"
  grep -q "^$rule: year 2026, $line" <<<"$out" || fail "$rule not named on $line"
}
ron="UPDATE Kvz_Riclassificato SET Valore = Valore + 1 WHERE Esercizio = 2026"
plan="FROM Kvz_PianoBaseT WHERE Esercizio = 2026 AND ContoKvz = '2001001' AND CentroCommessa"
plant driver-shares "RIB, REPA, month 3" "a target's share of the rent off" \
  "$ron AND ModelloRiclassific = 'REPA' AND CodRiclassificato = 'RIB' AND Mese = 3"
plant driver-shares "RIB, REPB, month 1" "a share left where no driver writes (the driver deleted)" \
  "DELETE FROM KvzDriversCosti WHERE ModelloDrivers = 'AFFITTO'" "DELETE FROM KvzDriversModelli WHERE ModelloDrivers = 'AFFITTO'" \
  "DELETE FROM KvzDriversTesta WHERE ModelloDrivers = 'AFFITTO'"
plant driver-measures "REPA, AFFITTO, month 3" "a target's percentage off" \
  "UPDATE KvzDriversModelli SET PercMarzo = 0.3 WHERE ModelloRiclassific = 'REPA'"
plant driver-measures "REPB, AFFITTO, month 5" "an increment not in the target's measure" \
  "INSERT INTO KvzDriversIncrementi (Esercizio, ModelloDrivers, Ditta, ModelloRiclassificInter, CodRiclassificCosto, IncrMaggio)
   VALUES (2026, 'AFFITTO', '.', 'REPB', 'AFF', -10)"
plant driver-measures "REPA, AFFITTO, month 7" "a measure that is not the target's result" \
  "UPDATE KvzDriversModelli SET ValOrigLuglio = 99, ValLuglio = 99 WHERE ModelloRiclassific = 'REPA'"
plant orphan-driver "X, NOPE" "a cost line of a driver that does not exist" \
  "INSERT INTO KvzDriversCosti (Esercizio, ModelloDrivers, CodRiclassificCosto, Formula, CodRiclRibaldamento)
   VALUES (2026, 'NOPE', 'X', '1', 'RIB')"
plant orphan-driver "REPC, AFFITTO" "a target that is no model of its year" \
  "INSERT INTO KvzDriversModelli (Esercizio, ModelloDrivers, Ditta, EsercizioRiclassific, ModelloRiclassific)
   VALUES (2026, 'AFFITTO', '.', 2026, 'REPC')"
plant driver-codes "MQ, REPA" "a share written on the measuring row" \
  "UPDATE KvzDriversCosti SET CodRiclRibaldamento = 'MQ' WHERE ModelloDrivers = 'AFFITTO'"
plant driver-codes "MQX, REPB" "a measuring code the targets do not have" \
  "UPDATE KvzDriversTesta SET RiclassificazioneDrivers = 'MQX' WHERE ModelloDrivers = 'AFFITTO'"
plant driver-shares "NT, REPA, month 5" "a row of kind 9 of a target not its formula after the shares" \
  "INSERT INTO Kvz_RiclassificazioneRighe (Esercizio, ModelloRiclassific, CodRiclassificato, Posizione, Formula, TipoRiga)
   VALUES (2026, 'REPA', 'NT', 3, '40', $((0x3AA8 * 65536 + 9)))" \
  "INSERT INTO Kvz_Riclassificato (Esercizio, Mese, ModelloRiclassific, CodRiclassificato, TipoDatoPianoBase, Posizione,
   TipoRiga, Valore) SELECT Esercizio, Mese, ModelloRiclassific, 'NT', TipoDatoPianoBase, 3, $((0x3AA8 * 65536 + 9)),
   CASE WHEN Mese = 5 THEN 41 ELSE 40 END FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'REPA' AND CodRiclassificato = 'RIB'"
plant driver-floor-areas "MAG1, -, month 3" "floor areas that do not add up to their total" \
  "INSERT INTO KvzMetriQuadriTesta (Esercizio, CodMagazzino, Mese, CodiceDrivers, TotaleMetriQuadri) VALUES (2026, 'MAG1', 3, 'MQ', 400)" \
  "INSERT INTO KvzMetriQuadriMesi (Esercizio, CodMagazzino, Mese, Anno, Ditta, ModelloRiclassific, MetriQuadri)
   VALUES (2026, 'MAG1', 3, 2026, '.', 'REPA', 100), (2026, 'MAG1', 3, 2026, '.', 'REPB', 350)"
plant driver-floor-areas "MQ, REPB, month 3" "a floor area saved that the model's results do not hold" \
  "INSERT INTO KvzMetriQuadriTesta (Esercizio, CodMagazzino, Mese, CodiceDrivers, TotaleMetriQuadri) VALUES (2026, 'MAG1', 3, 'MQ', 450)" \
  "INSERT INTO KvzMetriQuadriMesi (Esercizio, CodMagazzino, Mese, Anno, Ditta, ModelloRiclassific, MetriQuadri)
   VALUES (2026, 'MAG1', 3, 2026, '.', 'REPA', 100), (2026, 'MAG1', 3, 2026, '.', 'REPB', 350)"
plant driver-row-figures "RIB, REPA, month 3" "column 1 of a row the drivers fill raised" \
  "UPDATE Kvz_Riclassificato SET Valore1 = Valore1 + 1 WHERE Esercizio = 2026 AND ModelloRiclassific = 'REPA' AND
   CodRiclassificato = 'RIB' AND Mese = 3"
plant driver-row-figures "RIB, REPB, month 2" "a carried total of a row the drivers fill raised" \
  "UPDATE Kvz_Riclassificato SET TotaleRiportatoBudgetB = 1 WHERE Esercizio = 2026 AND ModelloRiclassific = 'REPB' AND
   CodRiclassificato = 'RIB' AND Mese = 2"
plant driver-written "RIB, REPA, month 4" "the amount a driver recorded writing off the share" \
  "UPDATE KvzDriversScritti SET Valore = Valore + 1 WHERE ModelloRiclassific = 'REPA' AND CodRiclassificato = 'RIB' AND Mese = 4"
plant driver-written "RIB, REPB, month 6" "a share no driver recorded writing" \
  "DELETE FROM KvzDriversScritti WHERE ModelloRiclassific = 'REPB' AND CodRiclassificato = 'RIB' AND Mese = 6"
plant driver-floor-areas "MQ, REPA, month 1" "floor areas' figures left in a model where no month holds them" \
  "UPDATE Kvz_RiclassificazioneRighe SET TipoRiga = $((0x3AA8 * 65536 + 8)), Formula = '' WHERE Esercizio = 2026 AND
   ModelloRiclassific = 'REPA' AND CodRiclassificato = 'MQ'"
plant orphan-split "2001001, MAN" "a centre's base plan gone, its split kept" \
  "DELETE FROM Kvz_PianoBaseR WHERE IDPianoBase IN (SELECT IDPianoBase $plan = 'MAN')" "DELETE $plan = 'MAN'"
plant orphan-base-plan "2001001, MAN" "a centre's split gone, its base plan kept" \
  "DELETE FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2026 AND ContoKvz = '2001001' AND CentroCommessa = 'MAN'"
plant base-plan-months "2001001, MAG, month 7" "a month row of a centre's base plan deleted" \
  "DELETE FROM Kvz_PianoBaseR WHERE IDPianoBase IN (SELECT IDPianoBase $plan = 'MAG') AND Mese = 7"
plant extra-months "ADDETTI, -, month 4" "an extra-accounting month row deleted" \
  "DELETE FROM Kvz_CodExtracontabiliMesi WHERE Esercizio = 2026 AND CodExtracont = 'ADDETTI' AND Mese = 4"
plant results-months "-, SIN, month 12" "a model's last month of results deleted" \
  "DELETE FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'SIN' AND Mese = 12"
plant symbol-range "ACQUISTI, CE" "a month beyond a \"Compreso tra\" range's end" \
  "UPDATE Kvz_SimboliPianoBase SET WhereMese = 1, TipoOpeMese = $((0x3AA4 * 65536 + 6)), ValDaMeseConst = 1, ValDaMese = 3,
   ValAMeseConst = 1, ValAMese = 14 WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND NomeSimbolo = 'ACQUISTI'"
plant orphan-budget-code "2001001" "an account naming a budget code that does not exist" \
  "UPDATE Kvz_AnagConti SET CodiceBudget = 'NOPE' WHERE Esercizio = 2026 AND ContoKvz = '2001001'"
plant orphan-company "ACQUISTI" "a symbol reading a company that is not registered" \
  "UPDATE Kvz_AnagSimboli SET UsaAziendaEsterna = 1, Azienda = 'ALTRA' WHERE Esercizio = 2026 AND NomeSimbolo = 'ACQUISTI'"
plant adjustment-detail "2001001, -, month 3" "an adjustment detail line that is not the month's adjustment" \
  "INSERT INTO Kvz_PianoBaseRDett (IDPianoBase, Mese, Riga, Descrizione, ImportoRateoDett) SELECT r.IDPianoBase, 3, 1, 'riga',
   r.ImportoRateo + 1 FROM Kvz_PianoBaseR r WHERE r.Mese = 3 AND r.IDPianoBase = (SELECT IDPianoBase $plan = '')"
plant split-percent "2001001, MAN" "a centre's share of 150 %" \
  "UPDATE Kvz_CentriCommPianoConti SET PercRipartizione = 150 WHERE Esercizio = 2026 AND ContoKvz = '2001001'
   AND CentroCommessa = 'MAN'"
plant base-plan-header "2001001, MAN" "a second base-plan header of one account and centre" \
  "INSERT INTO Kvz_PianoBaseT (IDPianoBase, Esercizio, ContoKvz, CentroCommessa, TipoCentroComm)
   SELECT IDPianoBase + 900000, Esercizio, ContoKvz, CentroCommessa, TipoCentroComm $plan = 'MAN'"
plant orphan-model-row "NOGRP, CE" "a model in a grouping under no grouping code" \
  "INSERT INTO Kvz_RiclassificazioneRaggrupp (Esercizio, ModelloRiclassific, CodRaggrupp) VALUES (2026, 'CE', 'NOGRP')"
plant results-formula "MOLP, CE, month 3" "a ratio off by 0.004" \
  "UPDATE Kvz_Riclassificato SET Valore = Valore + 0.004 WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'
   AND CodRiclassificato = 'MOLP' AND Mese = 3"

# Clean: the finished company; then, on it, a symbol of the months up to May read by a model run,
# and a parent's own budget saved before its child's (the child's carried up onto it).
case="the finished demo company"
fresh
check
[[ $rc == 0 ]] || fail "kvz_check exit status $rc"
case="a symbol of the months up to May"
try open $docs.DModelliRiclassific --new --set ModelloRiclassific=ESPM "--set=Descrizione=Mesi" --add-row "$righe" \
  "--cell=$righe:1:Codice=V" "--cell=$righe:1:Formula=1" --save
expect_rc 0
try open $docs.BDPropSimboloPBase --set PB_SYMB_MODELLO=ESPM --set PB_SYMB_NOME_SIMBOLO=FINO5 --press PB_SYMB_SEL_SALDO \
  "--set=PB_SYMB_OPE_CONTO==" --set PB_SYMB_CONTO_DA=2001001 "--set=PB_SYMB_OPE_MESE=<=" \
  --press PB_SYMB_WHERE_MESE_CONST_DA --set PB_SYMB_MESE_DA=5 --save
expect_rc 0
try open $docs.DModelliRiclassific --find --set ModelloRiclassific=ESPM --save --edit "--cell=$righe:Codice=V:Formula=_FINO5" --save
expect_rc 0
try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
  "--set=Dal modello=ESPM" "--set=Al modello=ESPM" --run
expect_rc 0
stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'ESPM' AND Mese > 5 AND Valore <> 0" 0
check
[[ $rc == 0 ]] || fail "kvz_check exit status $rc"
case="a parent's own budget saved before its child's"
try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=2001" "--cell=Righe budget:Mese=3:Importo=150" --save
expect_rc 0
try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=2001001" "--cell=Righe budget:Mese=3:Importo=50" --save
expect_rc 0
stored "SELECT CAST(ROUND(r.ImportoMese * 100) AS BIGINT) FROM Kvz_BudgetT t JOIN Kvz_BudgetR r ON r.IDBudget = t.IDBudget
  WHERE t.ContoKvz = '2001' AND t.CentroCommessa = '' AND r.Mese = 3" 20000
out=$("$checkbin" "$company" --year 2026 2>&1) || fail "kvz_check found faults"  # the results read budgets of before
# Then the child's instalments (the terms filled down to March) carried into its parents' financial
# budgets, and one of them off.
case="a child's budget with payment terms carried into its parents"
try open $docs.BDSelezBudget --dblclick "Conti:Conto Kvz=2001001" "--cell=Righe budget:Mese=1:Importo=1200" \
  "--cell=Righe budget:Mese=1:CondPagamento=RB3060" "--cell=Righe budget:Mese=1:CodiceIVA=22" --save
expect_rc 0
fin="IDBudgetFinanz = (SELECT IDBudgetFinanz FROM Kvz_BudgetT WHERE ContoKvz = '2001' AND CentroCommessa = '')"
stored "SELECT Mese, CAST(ROUND(ImportoMese * 100) AS BIGINT) FROM Kvz_BudgetFinanzR WHERE $fin AND ImportoMese <> 0
  ORDER BY Mese" "1 -60000
3 -77500
4 -2500"
out=$("$checkbin" "$company" --year 2026 2>&1) || fail "kvz_check found faults"
# The child's own VAT (22 % of 1200, settled in February) and its prior year's amounts, each off.
case="a financial budget's tax and prior year's amount off"
own="IDBudgetFinanz = (SELECT IDBudgetFinanz FROM Kvz_BudgetT WHERE ContoKvz = '2001001' AND CentroCommessa = '')"
q "UPDATE Kvz_BudgetFinanzR SET ImpostaMese = ImpostaMese + 1, ImportoMeseAnnoPrec = 5 WHERE Mese = 2 AND $own" >/dev/null
out=$("$checkbin" "$company" --year 2026 2>&1); rc=$?
[[ $rc == 1 ]] || fail "kvz_check exit status $rc, expected 1"
said "financial-taxes: year 2026, 2001001, -, month 2: 265.00 against 264.00"
said "financial-prior-year: year 2026, 2001001, -, month 2: 5.00 against 0.00"
q "UPDATE Kvz_BudgetFinanzR SET ImpostaMese = ImpostaMese - 1, ImportoMeseAnnoPrec = 0 WHERE Mese = 2 AND $own" >/dev/null
# A financial budget keeps the settlement it was made with once the parameters change it; a tax off
# is named all the same.
case="the VAT settled quarterly after the financial budgets were made"
try open $docs.DParametri --edit "--set=Pagamento IVA=Trimestrale" --save
expect_rc 0
out=$("$checkbin" "$company" --year 2026 2>&1) || fail "kvz_check found faults: $(head -n 4 <<<"$out")"
q "UPDATE Kvz_BudgetFinanzR SET ImpostaMese = ImpostaMese + 1 WHERE Mese = 2 AND $own" >/dev/null
out=$("$checkbin" "$company" --year 2026 2>&1); rc=$?
[[ $rc == 1 ]] || fail "kvz_check exit status $rc, expected 1"
said "financial-taxes: year 2026, 2001001, -, month 2: 265.00 against"
q "UPDATE Kvz_BudgetFinanzR SET ImpostaMese = ImpostaMese - 1 WHERE Mese = 2 AND $own" >/dev/null
try open $docs.DParametri --edit "--set=Pagamento IVA=Mensile" --save
expect_rc 0
case="a parent's financial month off its budget's year"
q "UPDATE Kvz_BudgetFinanzR SET ImportoMese = ImportoMese - 1 WHERE Mese = 3 AND $fin" >/dev/null
q "UPDATE Kvz_BudgetFinanzT SET TotBudget = TotBudget - 1, TotTrimestre1 = TotTrimestre1 - 1 WHERE $fin" >/dev/null
out=$("$checkbin" "$company" --year 2026 2>&1); rc=$?
[[ $rc == 1 ]] || fail "kvz_check exit status $rc, expected 1"
grep -q "^financial-budget: year 2026, 2001, -, month -: -1401.00 against -1400.00" <<<"$out" || fail "financial-budget not named on 2001"
q "UPDATE Kvz_BudgetFinanzR SET ImportoMese = ImportoMese + 1 WHERE Mese = 3 AND $fin" >/dev/null
q "UPDATE Kvz_BudgetFinanzT SET TotBudget = TotBudget + 1, TotTrimestre1 = TotTrimestre1 + 1 WHERE $fin" >/dev/null
# A code symbol and a result symbol over budget B's figures, run: each row holds the budget's figure
# (CE's budget B is 1000 in March, its main figure much more); then each holds another reading.
case="code and result symbols over budget B"
try open $docs.BDSelezBudget "--set=Tipo budget=Budget B" --dblclick "Conti:Conto Kvz=2001001" \
  "--cell=Righe budget:Mese=3:Importo=1000" --save
expect_rc 0
symbol_row() {  # MODEL CODE BUTTON, then the symbol's settings
  local model=$1 code=$2 button=$3
  shift 3
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific="$model" --save --edit --add-row "$righe" \
    "--cell=$righe:Codice=:Codice=$code" "--cell=$righe:Codice=$code:Descrizione=$code" --dblclick "$righe:Codice=$code:Formula" \
    --press "$button" --press "Definisci nuovo simbolo" "$@" --press OK --press OK --save
  expect_rc 0
}
run_model() {  # MODEL [EXIT STATUS]
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
    "--set=Dal modello=$1" "--set=Al modello=$1" --run
  expect_rc "${2:-0}"
}
symbol_row CE WB Riclassificati --set RCL_NOME_SIMBOLO=ZBB --set RCL_SYMB_CODICE=CE --set RCL_SYMB_CODICE_A=CE \
  --press RCL_SYMB_USA_FORMULA_DEL_BUDGET "--set=RCL_SYMB_USA_TIPO_BUDGET=Budget B"
symbol_row SIN WO Risultato --set OUTRCL_NOME_SIMBOLO=YBB --set OUTRCL_SYMB_MODELLO=CE --set OUTRCL_SYMB_CODICE=CE \
  --set OUTRCL_SYMB_CODICE_A=CE --press OUTRCL_SYMB_USA_FORMULA_DEL_BUDGET "--set=OUTRCL_SYMB_USA_TIPO_BUDGET=Budget B"
run_model CE
run_model SIN
res="FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND Mese = 3 AND TipoDatoPianoBase % 65536 = 0"
stored "SELECT CAST(ROUND(Valore * 100) AS BIGINT) $res AND CodRiclassificato IN ('WB', 'WO') ORDER BY CodRiclassificato" "100000
100000"
out=$("$checkbin" "$company" --year 2026 --results CE,SIN 2>&1) || fail "kvz_check found faults"
q "UPDATE Kvz_Riclassificato SET Valore = (SELECT Valore $res AND ModelloRiclassific = 'CE' AND CodRiclassificato = 'CE')
  WHERE Esercizio = 2026 AND Mese = 3 AND CodRiclassificato = 'WB'" >/dev/null
q "UPDATE Kvz_Riclassificato SET Valore = (SELECT ValoreBudgetA $res AND ModelloRiclassific = 'CE' AND CodRiclassificato = 'CE')
  WHERE Esercizio = 2026 AND Mese = 3 AND CodRiclassificato = 'WO'" >/dev/null
out=$("$checkbin" "$company" --year 2026 --results CE,SIN 2>&1)
for line in "WB, CE, month 3" "WO, SIN, month 3"; do
  grep -q "^results-formula: year 2026, $line:" <<<"$out" || fail "results-formula not named on $line"
done
# A driver added after the demo's run, then a run of another data kind with the drivers: its
# shares join the rent's in that kind (250 + 1375 x 100 / 400 in March), the demo's kind keeps its
# run's; the checker reads the drivers' figures of the kind named, and names one of them raised.
case="a driver added, then a run of another data kind with the drivers"
fresh
try open KvzNet.KvzDrivers.KvzAppl.KvzDrivers --new --set=Anno=2026 --set Modello=WDML "--set=Descrizione=Driver WDML" \
  "--set=Codice drivers=MQ" --add-row KvzDriversModelli --cell=KvzDriversModelli:1:ModelloRiclassific=REPA \
  --add-row KvzDriversModelli --cell=KvzDriversModelli:2:ModelloRiclassific=REPB --add-row KvzDriversCosti \
  --cell=KvzDriversCosti:1:CodRiclassificCosto=WCJU "--cell=KvzDriversCosti:1:Descrizione=Costo 1" \
  --cell=KvzDriversCosti:1:Formula=1375 --cell=KvzDriversCosti:1:CodRiclRibaldamento=RIB --save
expect_rc 0
try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
  "--set=Dal modello=REPA" "--set=Al modello=REPB" --set CALCOLA_DRIVERS=Si "--set=RCL_PBASE_TIPO_DATO=Saldo senza extracontabili" --run
expect_rc 0
stored "SELECT TipoDatoPianoBase % 65536, ModelloRiclassific, CAST(ROUND(Valore * 100) AS BIGINT) FROM Kvz_Riclassificato
  WHERE Esercizio = 2026 AND Mese = 3 AND CodRiclassificato = 'RIB' ORDER BY 1, 2" "0 REPA 25000
0 REPB 75000
1 REPA 59375
1 REPB 178125"
out=$("$checkbin" "$company" --year 2026 --results REPA,REPB --drivers --data-kind 1 2>&1) || fail "kvz_check found faults"
q "$ron AND TipoDatoPianoBase % 65536 = 1 AND ModelloRiclassific = 'REPA' AND CodRiclassificato = 'RIB' AND Mese = 3" >/dev/null
out=$("$checkbin" "$company" --year 2026 --results REPA,REPB --drivers --data-kind 1 2>&1)
grep -q "^driver-shares: year 2026, RIB, REPA, month 3: 594.75 against 593.75" <<<"$out" || fail "driver-shares not named on RIB, REPA"
# An average over two rows that falls on half a cent: in June CDCCOM's MDT and ALT are 160,703.23
# and 739.72, whose mean 80,721.475 the run stores as 80,721.48, and the checker rounds so too.
case="an average of half a cent"
fresh
symbol_row CDCCOM WM Riclassificati --set RCL_NOME_SIMBOLO=ZMD --set RCL_SYMB_CODICE=MDT --set RCL_SYMB_CODICE_A=ALT \
  --set=RCL_SYMB_FUNZ_AGGREG=Media
run_model CDCCOM
stored "SELECT CAST(ROUND(Valore * 100) AS BIGINT) FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND Mese = 6
  AND ModelloRiclassific = 'CDCCOM' AND CodRiclassificato IN ('MDT', 'ALT', 'WM') ORDER BY Posizione" "16070323
73972
8072148"
out=$("$checkbin" "$company" --year 2026 --results CDCCOM 2>&1) || fail "kvz_check found faults"
q "UPDATE Kvz_Riclassificato SET Valore = 80721.47, Valore9 = Valore9 - 0.01 WHERE Esercizio = 2026 AND Mese = 6
  AND ModelloRiclassific = 'CDCCOM' AND CodRiclassificato = 'WM'" >/dev/null
out=$("$checkbin" "$company" --year 2026 --results CDCCOM 2>&1)
said "results-formula: year 2026, WM, CDCCOM, month 6: 80721.47 against 80721.48"
# A job's share on half a cent: after the adjustments' rebuild and a run of every model, CE's
# June EBITDA over COMM's six jobs at work falls on half a cent (5,818.305); the run divides and
# stores 5,818.31, and the checker divides as the run does.
case="a job's share of half a cent"
fresh
try open $docs.BDRicostruzAssestamento "--set=Per l'esercizio:=2026" \
  --press "Annulla dal piano dei conti KVZ i centri e le commesse non utilizzati, non ripartiti e non assestatii" --run
expect_rc 0
try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
  --set RCL_PBASE_TUTTI_MOD=Si --run
expect_rc 0
try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
  --set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=COMM --run
expect_rc 0
stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND Mese = 6 AND CodRiclassificato = 'MOL'
  AND TipoDatoPianoBase % 65536 = 0 AND CAST(ROUND(Valore * 100) AS BIGINT) = 581831" 6
jobs=$(q "SELECT ModelloRiclassific FROM Kvz_RiclassificazioneRaggrupp WHERE Esercizio = 2026 AND CodRaggrupp = 'COMM'
  ORDER BY ModelloRiclassific" | paste -sd, -)
out=$("$checkbin" "$company" --year 2026 --results "$jobs" --data-kind 0 2>&1) || fail "kvz_check found faults"
# SP's UT reads CE's RN through a result symbol: once RN is removed (the save names the symbol and
# is confirmed), SP's run fails that formula, naming symbol and code, and its rows keep 0, never
# the figures RN left; the checker holds the run to that.
case="a result symbol over a removed row"
fresh
try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --delete-row "$righe:Codice=RN" --save
expect_rc 0
run_model SP 1
said "Il simbolo UTILE legge il codice RN del modello CE, che non esiste nell'esercizio 2026."
stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'SP'
  AND CodRiclassificato IN ('UT', 'FON') AND Valore <> 0" 0
out=$("$checkbin" "$company" --year 2026 --results SP 2>&1) || fail "kvz_check found faults"
# A result symbol over a model never run in the data kind fails too: SP alone under "Valore
# assestato", where CE has no results of that kind, keeps UT (which reads CE's result) at 0 and
# FON (which reads UT) as well; the checker holds FON to 0, not to the sum that leaves UT out.
case="a result symbol over a model never run in the data kind"
fresh
try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
  "--set=Dal modello=SP" "--set=Al modello=SP" "--set=RCL_PBASE_TIPO_DATO=Valore assestato" --run
expect_rc 1
said "Il simbolo UTILE legge i risultati del modello CE, che non ne ha nell'esercizio 2026 per il dato \"Valore assestato\""
stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'SP'
  AND CodRiclassificato IN ('UT', 'FON') AND TipoDatoPianoBase % 65536 = 3 AND Valore <> 0" 0
out=$("$checkbin" "$company" --year 2026 --results SP --data-kind 3 2>&1) || fail "kvz_check found faults"
q "UPDATE Kvz_Riclassificato SET Valore = 1 WHERE Esercizio = 2026 AND Mese = 4 AND ModelloRiclassific = 'SP'
  AND CodRiclassificato = 'FON' AND TipoDatoPianoBase % 65536 = 3" >/dev/null
out=$("$checkbin" "$company" --year 2026 --results SP --data-kind 3 2>&1)
said "results-formula: year 2026, FON, SP, month 4: 1.00 against 0.00"
# A formula the run cannot compute keeps 0, and so does each row that reads it: SP's IM names a
# symbol that is not there, CR a macro that is not there (the save warns and keeps them), CCN and
# CIN read them through code symbols. The checker holds all four to 0 without the run's word for
# it. (A text that is no formula is refused at the save; the checker holds it to 0 all the same.)
case="formulas the run cannot compute"
fresh
try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=SP --save --edit \
  "--cell=$righe:Codice=IM:Formula=_IMMIMM+_IMMMAT+_IMMFIN+_NOPE" "--cell=$righe:Codice=CR:Formula=_CLIENTI+__NOMACRO" --save
expect_rc 0
run_model SP 1
said "Il simbolo NOPE non esiste nell'esercizio 2026 per il modello SP."
stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'SP'
  AND CodRiclassificato IN ('IM', 'CR', 'CCN', 'CIN') AND Valore <> 0" 0
out=$("$checkbin" "$company" --year 2026 --results SP 2>&1) || fail "kvz_check found faults"
said "figures compared, 0 written by the cost drivers, 0 left out"
for code in IM CR CIN; do
  q "UPDATE Kvz_Riclassificato SET Valore = 5 WHERE Esercizio = 2026 AND Mese = 3 AND ModelloRiclassific = 'SP'
    AND CodRiclassificato = '$code' AND TipoDatoPianoBase % 65536 = 0" >/dev/null
done
out=$("$checkbin" "$company" --year 2026 --results SP 2>&1)
for code in IM CR CIN; do said "results-formula: year 2026, $code, SP, month 3: 5.00 against 0.00"; done
# A run over part of the year after a row's removal leaves the other months' results at their
# former positions: a result symbol reads each month at the positions its code has that month
# (SP's UT reads CE's RN, which moves up one place once VA is removed), in the run that writes CE
# and in a later one that reads CE's stored results.
case="a result symbol after a row's removal and a run over part of the year"
fresh
try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --delete-row "$righe:Codice=VA" --save
expect_rc 0
for models in "--set RCL_PBASE_TUTTI_MOD=Si" \
  "--set RCL_PBASE_SEL_PER_CODICE=Si --set RCL_PBASE_TUTTI_MOD=No --set RCL_PBASE_MODELLO=SP --set RCL_PBASE_MODELLO_A=SP"; do
  # shellcheck disable=SC2086
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=10 --set RCL_PBASE_MESE=11 \
    $models --run
  said "Riclassificazione terminata"
  not_said "modello SP riga"
  [[ $models == *TUTTI_MOD=No* ]] && not_said "modello CE"
  stored "SELECT COUNT(*) FROM Kvz_Riclassificato s JOIN Kvz_Riclassificato c ON c.Esercizio = s.Esercizio AND c.Mese = s.Mese
    AND c.TipoDatoPianoBase = s.TipoDatoPianoBase AND c.ModelloRiclassific = 'CE' AND c.CodRiclassificato = 'RN'
    WHERE s.Esercizio = 2026 AND s.ModelloRiclassific = 'SP' AND s.CodRiclassificato = 'UT' AND s.Mese IN (10, 11)
    AND s.TipoDatoPianoBase % 65536 = 0 AND s.Valore = c.Valore9" 2
  out=$("$checkbin" "$company" --year 2026 --months 10-11 --results CDCCOM,SP --data-kind 0 2>&1) ||
    fail "kvz_check found faults: $(head -n 4 <<<"$out")"
done
# A centre's model whose share formula fails (its headcount's code deleted) is stored in none of the
# months of a grouping's run over part of the year; the months after carry what is left.
case="a share formula that fails in a run over part of the year"
fresh
try --yes open $docs.DCodExtracont --find --set Codice=ADDETTI --save --delete
expect_rc 0
try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=4 --set RCL_PBASE_MESE=10 \
  --set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=CDC --run
said "Modello ACQ: la quota del calcolo parametrico (riga QA) non si può calcolare"
stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'ACQ' AND Mese BETWEEN 4 AND 10" 0
centres=$(q "SELECT ModelloRiclassific FROM Kvz_RiclassificazioneRaggrupp WHERE Esercizio = 2026 AND CodRaggrupp = 'CDC'
  ORDER BY ModelloRiclassific" | paste -sd, -)
out=$("$checkbin" "$company" --year 2026 --months 4-10 --results "$centres" --data-kind 0 2>&1) ||
  fail "kvz_check found faults: $(head -n 4 <<<"$out")"
# A row of CE reads SP, which the same run computes after it: in a run of "Rateo", the first of
# that kind, the row fails ("va prima riclassificato"); SP then holds its new results, which the
# row never saw: left out, no false fault.
case="a result symbol over a model the same run computes later"
fresh
try open $docs.BDPropSimboloOutRiclass --set OUTRCL_SYMB_MODELLO_VIS=CE --set OUTRCL_NOME_SIMBOLO=XSP \
  --set OUTRCL_SYMB_MODELLO=SP --set OUTRCL_SYMB_CODICE=FON --set OUTRCL_SYMB_CODICE_A=FON --save
expect_rc 0
try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --add-row "$righe" \
  "--cell=$righe:Codice=:Codice=WSP" "--cell=$righe:Codice=WSP:Formula=_XSP" --save
expect_rc 0
try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
  --set RCL_PBASE_SEL_PER_CODICE=Si --set RCL_PBASE_TUTTI_MOD=Si "--set=RCL_PBASE_TIPO_DATO=Rateo" --run
said "Il simbolo XSP legge i risultati del modello SP"
models=$(q "SELECT ModelloRiclassific FROM Kvz_RiclassificazioneTesta WHERE Esercizio = 2026 AND TipoModello % 65536 = 0
  ORDER BY ModelloRiclassific" | paste -sd, -)
out=$("$checkbin" "$company" --year 2026 --results "$models" --data-kind 2 2>&1) ||
  fail "kvz_check found faults: $(head -n 4 <<<"$out")"
said "a model the run computes after the one that reads it"
((failed)) && exit 1
echo "every planted fault was named, and the clean companies passed"
