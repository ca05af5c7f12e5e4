#!/usr/bin/env bash
# The rules a formula's symbols and macros are read by, on copies of the demo job's company: each
# case runs what it sets up through kvz and compares the stored figures with the same figures
# summed by SQL over the tables, or says what fails and how.
# Usage: FormulaRules.sh KVZ DEMO WORKDIR [CASE...]   (no case: all of them)
# DEMO: the demo job's file, or pg:DATABASE:DIR, the database the demo job left on the test run's
# PostgreSQL server (KVZ_TEST_PG) and the job's folder, copied by the server.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
kvzbin=$(realpath "$1") demo=$2 work=$3
shift 3
if [[ $demo == pg:* ]]; then
  if [[ -z ${KVZ_TEST_PG:-} ]]; then
    echo "KVZ_TEST_PG is not set: no server to run on"
    [[ ${CI:-} == true ]] && exit 1
    exit 77
  fi
  IFS=: read -r _ template demodir <<<"$demo"
  demo=$(realpath "$demodir")/demo.db  # its settings are beside it
  base=${KVZ_TEST_PG%%\?*}
  server=${base%/*}
  copy=kvz_formula_rules_$$
  company=$server/$copy
else
  demo=$(realpath "$demo")
  [[ -f $demo ]] || { echo "formula-rules: the demo job's company $demo is missing" >&2; exit 1; }
  company=x.db
fi
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
docs=KvzNet.KvzMod.KvzDocuments righe="Righe riclassificazioni"
source "$here/DemoCopySteps.sh"
if [[ $company != x.db ]]; then
  sql() { PGOPTIONS="-c client_min_messages=warning" psql "$1" -XqtA -v ON_ERROR_STOP=1 -F ' ' -c "$2"; }
  trap 'sql "$server/postgres" "DROP DATABASE IF EXISTS $copy WITH (FORCE)" >/dev/null 2>&1 || true' EXIT
  kvz() { "$kvzbin" --db "$company" --date 31/12/2026 "$@" </dev/null; }
  q() { sql "$company" "$1"; }
  fresh() {
    sql "$server/postgres" "DROP DATABASE IF EXISTS $copy WITH (FORCE)" >/dev/null
    sql "$server/postgres" "CREATE DATABASE $copy TEMPLATE $template" >/dev/null
    rm -rf settings && cp -r "$(dirname "$demo")/demo-settings" settings
  }
fi
# Enumerations as stored: symbol kinds, aggregates, month operators, budget types.
kind=984023040 aggreg=983760896 opmese=983826432 budget=983302144
# A registry row and a reclassified-code or extra-accounting symbol of MODEL.
code_symbol() { # MODEL NAME OF_MODEL FROM TO AGGREGATE
  q "INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) VALUES (2026, '$1', '$2', $((kind + 3)));
     INSERT INTO Kvz_SimboliCodRiclassif (Esercizio, ModelloRiclassific, NomeSimbolo, ValoreEsConst, ValoreEs,
       ValoreModelloConst, ValoreModello, ValoreCodice, ValoreCodiceA, AggregFunction, TipoBudget)
     VALUES (2026, '$1', '$2', 1, 2026, 1, '$3', '$4', '$5', $((aggreg + $6)), $budget)"
}
extra_symbol() { # MODEL NAME FROM TO
  q "INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) VALUES (2026, '$1', '$2', $((kind + 1)));
     INSERT INTO Kvz_SimboliCodExtracont (Esercizio, ModelloRiclassific, NomeSimbolo, ValoreEsSymb, ValoreMeseSymb,
       ValoreCodice, ValoreCodiceA, AggregFunction) VALUES (2026, '$1', '$2', 1, 1, '$3', '$4', $aggreg)"
}
# A model of rows CODE FORMULA ..., entered through its form, and its run.
new_model() { # MODEL CODE FORMULA ...
  local m=$1 a=() n=0
  shift
  while (($#)); do
    n=$((n + 1))
    a+=(--add-row "$righe" "--cell=$righe:$n:Codice=$1" "--cell=$righe:$n:Formula=$2")
    shift 2
  done
  try --yes open $docs.DModelliRiclassific --new --set ModelloRiclassific="$m" --set Descrizione=Prova --set Priorita=1 \
    "${a[@]}" --save
  expect_rc 0
}
run_model() { # MODEL
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 \
    --set RCL_PBASE_MESE=12 "--set=Dal modello=$1" "--set=Al modello=$1" --run
}
# The stored figure of a row in a month, in cents.
cents() { # MODEL CODE MONTH [COLUMN]
  q "SELECT CAST(ROUND(SUM(${4:-Valore}) * 100) AS BIGINT) FROM Kvz_Riclassificato WHERE Esercizio = 2026
     AND ModelloRiclassific = '$1' AND CodRiclassificato = '$2' AND Mese = $3"
}
same() { # WHAT GOT EXPECTED
  [[ $2 == "$3" ]] || fail "$1: stored $2 cents, expected $3"
}

# A range of another model's codes runs down its rows, whatever the codes' text order: CE's VP..VA
# ("VP" sorts after "VA") averages VP, CE and VA. A range that selects nothing fails the formula,
# naming the symbol and the range.
case_range() {
  fresh
  code_symbol T1 MEDIA CE VP VA 1
  extra_symbol T1 ADDR ADDETTI ADD_RSV
  new_model T1 M _MEDIA
  run_model T1
  expect_rc 0
  same "the average of CE's VP..VA in January" "$(cents T1 M 1)" "$(q "SELECT CAST(ROUND(SUM(Valore) / 3 * 100) AS BIGINT)
    FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND Mese = 1
    AND CodRiclassificato IN ('VP', 'CE', 'VA')")"
  fresh
  extra_symbol T1 ADDR ADDETTI ADD_RSV
  new_model T1 A _ADDR
  run_model T1
  expect_rc 1
  said "Il simbolo ADDR non seleziona alcun codice: da ADDETTI a ADD_RSV."
  said "modello T1 riga A"
}

# A base-plan symbol over the month of the calculation applies its operator to that month: each
# month of ledger 30's sales is summed over the months the operator takes from it.
case_month_operator() {
  fresh
  local ops=("=" "<=" ">=" "<" ">" "<>") conds=("k = m" "k <= m" "k >= m" "k < m" "k > m" "k <> m") i rows=()
  for i in "${!ops[@]}"; do
    q "INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) VALUES (2026, 'T2', 'V$i', $kind);
       CREATE TEMP TABLE s AS SELECT * FROM Kvz_SimboliPianoBase WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'
         AND NomeSimbolo = 'VENDITE';
       UPDATE s SET ModelloRiclassific = 'T2', NomeSimbolo = 'V$i', ValDaMeseConst = 0, TipoOpeMese = $((opmese + i));
       INSERT INTO Kvz_SimboliPianoBase SELECT * FROM s"
    rows+=("O$i" "_V$i")
  done
  new_model T2 "${rows[@]}"
  run_model T2
  expect_rc 0
  local m
  for i in "${!ops[@]}"; do
    for m in 2 7; do
      same "\"${ops[i]}\" the month of the calculation, month $m" "$(cents T2 "O$i" $m)" "$(q "SELECT
        CAST(ROUND(COALESCE(SUM(SaldoContabile), 0) * 100) AS BIGINT) FROM (SELECT Mese AS k, $m AS m, SaldoContabile
        FROM Kvz_PianoBaseR WHERE Esercizio = 2026 AND ContoKvz = '30' AND CentroCommessa = '') r
        WHERE ${conds[i]}")"
    done
  done
  # What it cannot sum is refused at the symbol's save.
  try open $docs.BDPropSimboloPBase --set PB_SYMB_MODELLO=T2 --set PB_SYMB_NOME_SIMBOLO=MEDIAMESE \
    --press PB_SYMB_SEL_SALDO "--set=PB_SYMB_OPE_CONTO==" "--set=PB_SYMB_OPE_MESE=<=" "--set=PB_SYMB_F_AGGREG=Media" \
    --set PB_SYMB_CONTO_DA=30 --save
  said "Il mese del calcolo con un operatore diverso da \"=\" vuole la somma o il conteggio."
}

# A code of the model being run that is no row is warned of at the model's save and fails the run;
# removing a row that a symbol of the model reads asks, naming the symbol.
case_own_code() {
  fresh
  code_symbol T3 NONC T3 ZZ ZZ 0
  code_symbol T3 LEGGEM T3 M M 0
  new_model T3 M 1000 N _NONC L _LEGGEM
  said "Attenzione: il simbolo NONC legge il codice ZZ, che non e' una riga del modello"
  not_said "il simbolo LEGGEM legge"
  run_model T3
  expect_rc 1
  said "Il simbolo NONC legge il codice ZZ del modello T3, che non esiste nell'esercizio 2026."
  said "modello T3 riga N"
  same "the row L over the row M" "$(cents T3 L 1)" 100000
  try --no open $docs.DModelliRiclassific --find --set ModelloRiclassific=T3 --save --edit \
    --delete-row "$righe:Codice=M" --save
  said "La riga M e' letta dai simboli dei modelli T3 (LEGGEM di T3)"
  stored "SELECT COUNT(*) FROM Kvz_RiclassificazioneRighe WHERE ModelloRiclassific = 'T3' AND CodRiclassificato = 'M'" 1
}

# A macro is one value: __MM*2 doubles the whole of MM, 0-__DEBOPER subtracts the whole of
# DEBOPER; a macro's text that is no whole expression is refused at its save.
case_macro() {
  fresh
  q "INSERT INTO Kvz_AnagMacro (Esercizio, ModelloRiclassific, NomeMacro, Formula) VALUES (2026, 'CE', 'MM', '_ACQUISTI+_SERVIZI')"
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --add-row "$righe" \
    "--cell=$righe:16:Codice=DM" "--cell=$righe:16:Formula=__MM*2" --save
  expect_rc 0
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=SP --save --edit --add-row "$righe" \
    "--cell=$righe:16:Codice=MD" "--cell=$righe:16:Formula=0-__DEBOPER" --add-row "$righe" \
    "--cell=$righe:17:Codice=SD" "--cell=$righe:17:Formula=_DEBTRIB+_DEBPREV+_ALTRIDEB+_RATPAS" --save
  expect_rc 0
  stored "SELECT Formula FROM Kvz_AnagMacro WHERE Esercizio = 2026 AND ModelloRiclassific = 'SP' AND NomeMacro = 'DEBOPER'" \
    "_DEBTRIB+_DEBPREV+_ALTRIDEB+_RATPAS"
  run_model CE
  expect_rc 0
  run_model SP
  expect_rc 0
  same "__MM*2 in January" "$(cents CE DM 1)" "$(q "SELECT CAST(ROUND(2 * SUM(SaldoContabile) * 100) AS BIGINT)
    FROM Kvz_PianoBaseR WHERE Esercizio = 2026 AND Mese = 1 AND ContoKvz IN ('20', '21') AND CentroCommessa = ''")"
  local sd
  sd=$(cents SP SD 6)
  same "0-__DEBOPER in June" "$(cents SP MD 6)" "$((-sd))"
  [[ $sd != 0 ]] || fail "the other debts are 0 in June"
  # From the formula editor, a macro whose text is no whole expression is not saved.
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=SP --save --edit \
    --dblclick "$righe:Codice=MD:Formula" --press "Definisci nuova macro" "--set=Nome macro:=MEZZA" \
    "--set=Formula :=_DEBTRIB+" --press OK
  said "Errore nella formula."
  stored "SELECT COUNT(*) FROM Kvz_AnagMacro WHERE NomeMacro = 'MEZZA'" 0
}

# A centre's list over all its accounts counts a sales budget with the sales' sign: PRD's budgeted
# direct margin in March is the sales budget less the costs' budget.
case_budget_sign() {
  fresh
  q "INSERT INTO Kvz_BudgetT (IDBudget, ContoKvz, TipoCentroComm, CentroCommessa, Esercizio, TipoBudget)
       SELECT 9001, '3001001', TipoCentroComm, 'PRD', 2026, $budget FROM Kvz_ElencoContiSimboloPBase
       WHERE ModelloRiclassific = 'PRD' AND NomeSimbolo = 'DIRETTO';
     INSERT INTO Kvz_BudgetT (IDBudget, ContoKvz, TipoCentroComm, CentroCommessa, Esercizio, TipoBudget)
       SELECT 9002, '2001001', TipoCentroComm, 'PRD', 2026, $budget FROM Kvz_ElencoContiSimboloPBase
       WHERE ModelloRiclassific = 'PRD' AND NomeSimbolo = 'DIRETTO';
     INSERT INTO Kvz_BudgetR (IDBudget, Mese, ContoKvz, TipoCentroComm, CentroCommessa, Esercizio, TipoBudget, ImportoMese)
       SELECT IDBudget, 3, ContoKvz, TipoCentroComm, CentroCommessa, 2026, $budget,
         CASE WHEN IDBudget = 9001 THEN 50000 ELSE 20000 END FROM Kvz_BudgetT WHERE IDBudget IN (9001, 9002)"
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
    --set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=CDC --run
  same "PRD's budgeted direct margin in March" "$(cents PRD MD 3 ValoreBudgetA)" 3000000
}

# The explosion of a row over another company's base-plan symbol lists the symbol without lines:
# no 0 where its figure would be, no total that is not the figure; the row's stored value last.
case_explosion_other_company() {
  [[ $company == x.db ]] || return 0  # another company is a file beside this one
  fresh
  "$here/CopyCompany.sh" "$demo" az03.db || exit 1
  q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, DataSource) VALUES ('AZ03', 'Altra azienda', 'az03');
     INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo, UsaAziendaEsterna, Azienda)
       VALUES (2026, 'T5', 'XSUM', $kind, 1, 'AZ03');
     CREATE TEMP TABLE s AS SELECT * FROM Kvz_SimboliPianoBase WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'
       AND NomeSimbolo = 'VENDITE';
     UPDATE s SET ModelloRiclassific = 'T5', NomeSimbolo = 'XSUM'; INSERT INTO Kvz_SimboliPianoBase SELECT * FROM s"
  sqlite3 az03.db "INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo)
       VALUES (2026, 'T5', 'XSUM', $kind);
     CREATE TEMP TABLE s AS SELECT * FROM Kvz_SimboliPianoBase WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'
       AND NomeSimbolo = 'VENDITE';
     UPDATE s SET ModelloRiclassific = 'T5', NomeSimbolo = 'XSUM'; INSERT INTO Kvz_SimboliPianoBase SELECT * FROM s"
  new_model T5 X _XSUM
  run_model T5
  expect_rc 0
  try --report-dir out --report-format csv --dialog Saldo --dialog "Mese:=6" open $docs.DModelliRiclassific --find \
    --set ModelloRiclassific=T5 --save "--row=$righe:Codice=X" --command Esplosione
  local csv
  csv=$(sed -n 's/.*Report written: \(\S*\.csv\).*/\1/p' <<<"$out" | tail -n 1)
  [[ -f $csv ]] || { fail "no explosion written"; return; }
  grep -q "XSUM" "$csv" || fail "the explosion does not list XSUM"
  ! grep -q "0,00" <(grep -v "Valore di X" "$csv") || fail "a 0 stands for another company's figure: $(cat "$csv")"
  local stored_x
  stored_x=$(cents T5 X 6)
  [[ $stored_x != 0 ]] || fail "X is 0 in June"
  grep -q "Valore di X" "$csv" || fail "no stored value of X"
}

# A per-centre model copied from another centre's takes the share formula and reads the new
# centre's headcount: two heads moved from PRD to a new centre LAB, the run by the grouping gives
# LAB two heads and the centres' EBITDA still add up to the company's in every month.
case_centre_copy() {
  fresh
  q "INSERT INTO Erp_CostCenters (CostCenter, Description) VALUES ('LAB', 'Laboratorio');
     INSERT INTO Kvz_CodExtracontabili (Esercizio, CodExtracont, Descrizione) VALUES (2026, 'ADD_LAB', 'Addetti LAB');
     INSERT INTO Kvz_CodExtracontabiliMesi (Esercizio, CodExtracont, Mese, Formula)
       SELECT Esercizio, 'ADD_LAB', Mese, '2' FROM Kvz_CodExtracontabiliMesi WHERE Esercizio = 2026 AND CodExtracont = 'ADD_PRD';
     UPDATE Kvz_CodExtracontabiliMesi SET Formula = CAST(CAST(Formula AS INTEGER) - 2 AS TEXT)
       WHERE Esercizio = 2026 AND CodExtracont = 'ADD_PRD'"
  # LAB has no margin here: in DIRTOT or not, it changes no figure.
  try --answer "aggiungerlo?=yes" open $docs.DModelliRiclassific --new --set ModelloRiclassific=LAB --set RCL_COPIA_DA=PRD \
    --press RCL_COPIA --save
  expect_rc 0
  stored "SELECT FormulaCalcParametrico FROM Kvz_RiclassificazioneTesta WHERE Esercizio = 2026 AND ModelloRiclassific = 'LAB'" \
    "_ADDC/_ADDETTI"
  stored "SELECT ValoreCodice FROM Kvz_SimboliCodExtracont WHERE ModelloRiclassific = 'LAB' AND NomeSimbolo = 'ADDC'" ADD_LAB
  stored "SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE CentroCommessa = 'LAB' AND ContoKvz = ''" 0
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
    --set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=CDC --run
  expect_rc 0
  local m
  for m in 1 6 12; do
    same "LAB's headcount in month $m" "$(cents LAB QA $m)" 200
  done
  stored "SELECT COUNT(*) FROM Kvz_Riclassificato c WHERE c.Esercizio = 2026 AND c.ModelloRiclassific = 'CE'
    AND c.CodRiclassificato = 'MOL' AND ABS(c.Valore - (SELECT SUM(j.Valore) FROM Kvz_Riclassificato j
      JOIN Kvz_RiclassificazioneTesta t ON t.Esercizio = j.Esercizio AND t.ModelloRiclassific = j.ModelloRiclassific
      AND t.TipoModello % 65536 = 2 WHERE j.Esercizio = 2026 AND j.CodRiclassificato = 'MOL' AND j.Mese = c.Mese)) > 0.115" 0
}

# A row that divides by a symbol, as one that divides by a code, is warned of at the model's save
# when it has no progressive dividend and divisor; a rescaling (x/_ADDC*_ADDETTI) is not.
case_ratio_warning() {
  fresh
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    "--cell=$righe:Codice=MC:Descrizione=Margine" --save
  expect_rc 0
  not_said "divide per"
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    "--cell=$righe:Codice=CPA:Formula=_RPE/_ADDETTI" "--cell=$righe:Codice=CPA:DividendoPerProgr=" \
    "--cell=$righe:Codice=CPA:DivisorePerProgr=" --save
  said "la riga con codice CPA divide per _ADDETTI senza dividendo e divisore per progressivo"
  not_said "la riga con codice MOLP divide"
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=PRD --save --edit \
    "--cell=$righe:Codice=QA:Descrizione=Addetti" --save
  not_said "divide per"
}

# A ratio's figure over a range is its formula applied to its dividend's and divisor's over the
# range: a percentage of CE's EBIT over the value of production stays a percentage from January
# to June, as the explosion's last line and the comparison's columns give it.
case_ratio_range() {
  fresh
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --add-row "$righe" \
    "--cell=$righe:16:Codice=ROP" "--cell=$righe:16:Formula=_RRO/_RVP*100" "--cell=$righe:16:DividendoPerProgr=RO" \
    "--cell=$righe:16:DivisorePerProgr=VP" --save
  expect_rc 0
  run_model CE
  expect_rc 0
  try --report-dir out --report-format csv --dialog Saldo --dialog "Mese:=6" open $docs.DModelliRiclassific --find \
    --set ModelloRiclassific=CE --save "--row=$righe:Codice=ROP" --command Esplosione
  local csv got expected
  csv=$(sed -n 's/.*Report written: \(\S*\.csv\).*/\1/p' <<<"$out" | tail -n 1)
  [[ -f $csv ]] || { fail "no explosion written"; return; }
  got=$(awk -F';' '/Valore di ROP/ { r = $NF; gsub(/\r/, "", r); gsub(/\./, "", r); gsub(/,/, ".", r); printf "%.2f", r }' "$csv")
  expected=$(q "SELECT CAST(ROUND(SUM(CASE WHEN CodRiclassificato = 'RO' THEN Valore ELSE 0 END) * 10000
    / SUM(CASE WHEN CodRiclassificato = 'VP' THEN Valore ELSE 0 END)) AS BIGINT) FROM Kvz_Riclassificato
    WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND Mese <= 6")
  [[ $(awk -v g="$got" 'BEGIN { printf "%d", g * 100 + (g < 0 ? -0.5 : 0.5) }') == "$expected" ]] ||
    fail "ROP from January to June: $got, expected $expected hundredths of a percent"
  try --report-dir out --report-format csv open $docs.BDComparazioneRiclassific --set COMPARA_MODELLO_1=CE \
    --set COMPARA_MESE_A_1=6 --set COMPARA_MODELLO_2=CE --set COMPARA_MESE_A_2=6 --run
  expect_rc 0
  csv=$(sed -n 's/.*Report written: \(\S*\.csv\).*/\1/p' <<<"$out" | tail -n 1)
  [[ -f $csv ]] || { fail "no comparison written"; return; }
  local term
  for term in 3 4; do
    got=$(awk -F';' -v c=$term '$1 == "ROP" { r = $c; gsub(/,/, ".", r); printf "%d", r * 100 + (r < 0 ? -0.5 : 0.5) }' "$csv")
    [[ $got == "$expected" ]] || fail "the comparison's ROP, column $term: $got hundredths, expected $expected"
  done
}

# A row of a model run by grouping explodes as the run computed it: PRD's EBITDA in June reads
# its own rows MD, PE and AC as the run stored them, share taken, not their formulas over the
# whole company.
case_explosion_per_centre() {
  fresh
  try --report-dir out --report-format csv --dialog Saldo --dialog "Mese:=6" open $docs.DModelliRiclassific --find \
    --set ModelloRiclassific=PRD --save "--row=$righe:Codice=MOL" --command Esplosione
  local csv code got
  csv=$(sed -n 's/.*Report written: \(\S*\.csv\).*/\1/p' <<<"$out" | tail -n 1)
  [[ -f $csv ]] || { fail "no explosion written"; return; }
  for code in MD PE AC; do
    got=$(awk -F';' -v t="Totale R$code" '$2 == t { m = $(NF - 1); gsub(/\./, "", m); gsub(/,/, "", m); print m + 0 }' "$csv")
    same "the total of R$code in PRD's explosion" "$got" "$(cents PRD "$code" 6)"
  done
}

# A result symbol reads a code's results by its position under the data kind read: once CE loses a
# row and is run again only as "Valore assestato", its rows after it stand one place higher there
# than in the other kinds. SP's UT (CE's RN, column 9) run in that kind reads RN, not the row now
# at RN's old place.
case_result_position_by_kind() {
  fresh
  try --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --delete-row "$righe:Codice=RO" \
    "--cell=$righe:Codice=RAI:Formula=_RMOL-_RAM-_RGF" --save
  expect_rc 0
  local m
  for m in CE SP; do
    try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
      "--set=Dal modello=$m" "--set=Al modello=$m" "--set=RCL_PBASE_TIPO_DATO=Valore assestato" --run
    expect_rc 0
  done
  local kind="Esercizio = 2026 AND Mese = 6 AND TipoDatoPianoBase % 65536 = 3"
  same "SP's UT in June as \"Valore assestato\"" \
    "$(q "SELECT CAST(ROUND(Valore * 100) AS BIGINT) FROM Kvz_Riclassificato WHERE $kind AND ModelloRiclassific = 'SP' AND CodRiclassificato = 'UT'")" \
    "$(q "SELECT CAST(ROUND(Valore9 * 100) AS BIGINT) FROM Kvz_Riclassificato WHERE $kind AND ModelloRiclassific = 'CE' AND CodRiclassificato = 'RN'")"
}

# A result symbol over a grouping code reads what the grouping's run stored under its code: SIN's
# row over COMM's EBITDA is COMM's EBITDA, month by month.
case_result_over_grouping() {
  fresh
  try open $docs.BDPropSimboloOutRiclass --set OUTRCL_SYMB_MODELLO_VIS=SIN --set OUTRCL_NOME_SIMBOLO=XCOMM \
    --set OUTRCL_SYMB_MODELLO=COMM --set OUTRCL_SYMB_CODICE=MOL --set OUTRCL_SYMB_CODICE_A=MOL --save
  expect_rc 0
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=SIN --save --edit --add-row "$righe" \
    "--cell=$righe:Codice=:Codice=XC" "--cell=$righe:Codice=XC:Formula=_XCOMM" --save
  expect_rc 0
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
    "--set=Dal modello=SIN" "--set=Al modello=SIN" --run
  expect_rc 0
  local of="FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND TipoDatoPianoBase % 65536 = 0"
  same "SIN's row over COMM's EBITDA" \
    "$(q "SELECT Mese || ':' || CAST(ROUND(Valore * 100) AS BIGINT) $of AND ModelloRiclassific = 'SIN' AND CodRiclassificato = 'XC' ORDER BY Mese")" \
    "$(q "SELECT Mese || ':' || CAST(ROUND(Valore * 100) AS BIGINT) $of AND ModelloRiclassific = 'COMM' AND CodRiclassificato = 'MOL' ORDER BY Mese")"
}

# A copy of VENDITE (ledger 30's sales) as symbol NAME of MODEL, with the SQL assignments given.
sales_symbol() { # MODEL NAME ASSIGNMENTS
  q "INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) VALUES (2026, '$1', '$2', $kind);
     CREATE TEMP TABLE s AS SELECT * FROM Kvz_SimboliPianoBase WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'
       AND NomeSimbolo = 'VENDITE';
     UPDATE s SET ModelloRiclassific = '$1', NomeSimbolo = '$2', $3;
     INSERT INTO Kvz_SimboliPianoBase SELECT * FROM s"
}

# The month of the calculation at either end of "Compreso tra" sums the range from end to end; over
# a run of months 4 to 8 what an operator leaves open ends at the months computed, but "<=" and "<"
# (the year to date) begin in January, and a month the definition names is read wherever it lies.
case_month_bounds() {
  fresh
  local names=("=" "<=" ">=" "<" ">" "<>" "from 3 to the month" "from the month to 10") i m rows=()
  local conds=("k = m" "k BETWEEN 1 AND m" "k BETWEEN m AND 8" "k BETWEEN 1 AND m - 1" "k BETWEEN m + 1 AND 8"
    "k BETWEEN 4 AND 8 AND k <> m" "k BETWEEN 3 AND m" "k BETWEEN m AND 10")
  for i in 0 1 2 3 4 5; do
    sales_symbol T7 "V$i" "ValDaMeseConst = 0, ValDaMeseSymb = 1, TipoOpeMese = $((opmese + i))"
  done
  sales_symbol T7 V6 "ValDaMeseConst = 1, ValDaMeseSymb = 0, ValDaMese = 3, TipoOpeMese = $((opmese + 6)),
    ValAMeseConst = 0, ValAMeseSymb = 1"
  sales_symbol T7 V7 "ValDaMeseConst = 0, ValDaMeseSymb = 1, TipoOpeMese = $((opmese + 6)), ValAMeseConst = 1,
    ValAMeseSymb = 0, ValAMese = 10"
  for i in "${!names[@]}"; do rows+=("O$i" "_V$i"); done
  new_model T7 "${rows[@]}"
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=4 --set RCL_PBASE_MESE=8 \
    "--set=Dal modello=T7" "--set=Al modello=T7" --run
  expect_rc 0
  for i in "${!names[@]}"; do
    for m in 4 6 8; do
      same "\"${names[i]}\" over months 4 to 8, month $m" "$(cents T7 "O$i" $m)" "$(q "SELECT
        CAST(ROUND(COALESCE(SUM(SaldoContabile), 0) * 100) AS BIGINT) FROM (SELECT Mese AS k, $m AS m, SaldoContabile
        FROM Kvz_PianoBaseR WHERE Esercizio = 2026 AND ContoKvz = '30' AND CentroCommessa = '') r
        WHERE ${conds[i]}")"
    done
  done
  # A run of the whole year: from March to June in June.
  run_model T7
  expect_rc 0
  same "from March to the month, in June" "$(cents T7 O6 6)" "$(q "SELECT CAST(ROUND(SUM(SaldoContabile) * 100) AS BIGINT)
    FROM Kvz_PianoBaseR WHERE Esercizio = 2026 AND ContoKvz = '30' AND CentroCommessa = '' AND Mese BETWEEN 3 AND 6")"
}

# "Saldo senza extracontabili" leaves the extra-accounting codes out: a term multiplied by one is left
# out whole, a term of the sum is 0. CE's _ACQUISTI + _ADDETTI * _SERVIZI is the purchases alone.
case_kind_without_extra() {
  fresh
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --add-row "$righe" \
    "--cell=$righe:16:Codice=XK" "--cell=$righe:16:Formula=_ACQUISTI + _ADDETTI * _SERVIZI" --add-row "$righe" \
    "--cell=$righe:17:Codice=XL" "--cell=$righe:17:Formula=_SERVIZI * _ADDETTI - _ACQUISTI" --save
  expect_rc 0
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
    "--set=Dal modello=CE" "--set=Al modello=CE" "--set=RCL_PBASE_TIPO_DATO=Saldo senza extracontabili" --run
  expect_rc 0
  local kind1="FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND Mese = 3
    AND TipoDatoPianoBase % 65536 = 1" acq
  acq=$(q "SELECT CAST(ROUND(SUM(SaldoContabile) * 100) AS BIGINT) FROM Kvz_PianoBaseR WHERE Esercizio = 2026
    AND Mese = 3 AND ContoKvz = '20' AND CentroCommessa = ''")
  same "purchases + headcount * services in March" "$(q "SELECT CAST(ROUND(Valore * 100) AS BIGINT) $kind1
    AND CodRiclassificato = 'XK'")" "$acq"
  # The formula's first term takes the code as a neutral factor.
  same "services * headcount - purchases in March" "$(q "SELECT CAST(ROUND(Valore * 100) AS BIGINT) $kind1
    AND CodRiclassificato = 'XL'")" "$(q "SELECT CAST(ROUND(SUM(CASE ContoKvz WHEN '21' THEN SaldoContabile
      ELSE -SaldoContabile END) * 100) AS BIGINT) FROM Kvz_PianoBaseR WHERE Esercizio = 2026 AND Mese = 3
      AND ContoKvz IN ('20', '21') AND CentroCommessa = ''")"
}

# A result symbol over a model never run under the data kind being run fails its formula, naming
# symbol, model and data kind; once that model is run so, it reads its figures.
case_result_kind_not_run() {
  fresh
  try open $docs.BDPropSimboloOutRiclass --set OUTRCL_SYMB_MODELLO_VIS=RK --set OUTRCL_NOME_SIMBOLO=XMOL \
    --set OUTRCL_SYMB_MODELLO=CE --set OUTRCL_SYMB_CODICE=MOL --set OUTRCL_SYMB_CODICE_A=MOL --save
  expect_rc 0
  new_model RK X _XMOL
  local assestato=(open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1
    --set RCL_PBASE_MESE=12 "--set=RCL_PBASE_TIPO_DATO=Valore assestato")
  [[ $(q "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CE' AND TipoDatoPianoBase % 65536 = 3") == 0 ]] ||
    fail "CE was run as \"Valore assestato\" already"
  try "${assestato[@]}" "--set=Dal modello=RK" "--set=Al modello=RK" --run
  expect_rc 1
  said "Il simbolo XMOL legge i risultati del modello CE, che non ne ha nell'esercizio 2026 per il dato \"Valore assestato\""
  try "${assestato[@]}" "--set=Dal modello=CE" "--set=Al modello=CE" --run
  expect_rc 0
  try "${assestato[@]}" "--set=Dal modello=RK" "--set=Al modello=RK" --run
  expect_rc 0
  local of="FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND Mese = 1 AND TipoDatoPianoBase % 65536 = 3"
  same "RK's X over CE's EBITDA in January" "$(q "SELECT CAST(ROUND(Valore * 100) AS BIGINT) $of
    AND ModelloRiclassific = 'RK' AND CodRiclassificato = 'X'")" "$(q "SELECT CAST(ROUND(Valore * 100) AS BIGINT) $of
    AND ModelloRiclassific = 'CE' AND CodRiclassificato = 'MOL'")"
}

# A centre's model whose share cannot be computed (its headcount code deleted) stores nothing and
# fails the run naming the model and the share's formula; the other centres keep their shares.
case_share_fails() {
  fresh
  local of="FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND TipoDatoPianoBase % 65536 = 0" prd
  prd=$(q "SELECT Mese || ':' || CAST(ROUND(Valore * 100) AS BIGINT) $of AND ModelloRiclassific = 'PRD'
    AND CodRiclassificato = 'AC' ORDER BY Mese")
  q "DELETE FROM Kvz_CodExtracontabiliMesi WHERE CodExtracont = 'ADD_AMM';
     DELETE FROM Kvz_CodExtracontabili WHERE CodExtracont = 'ADD_AMM'"
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
    --set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=CDC --run
  expect_rc 1
  said "Modello AMM: la quota del calcolo parametrico"
  said "formula \"_ADDC/_ADDETTI\""
  stored "SELECT COUNT(*) $of AND ModelloRiclassific = 'AMM'" 0
  stored "SELECT Mese || ':' || CAST(ROUND(Valore * 100) AS BIGINT) $of AND ModelloRiclassific = 'PRD'
    AND CodRiclassificato = 'AC' ORDER BY Mese" "$prd"
}

# Another company's list over a cost centre with all its accounts signs its rows by their ledger kind
# as a list of this company does: the same definition over the same data gives the same figure.
case_other_company_centre_list() {
  [[ $company == x.db ]] || return 0  # another company is a file beside this one
  fresh
  "$here/CopyCompany.sh" "$demo" az03.db || exit 1
  q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, DataSource) VALUES ('AZ03', 'Altra azienda', 'az03')"
  local n
  for n in LDIR XDIR; do
    q "INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo, UsaAziendaEsterna, Azienda)
         VALUES (2026, 'T6', '$n', $kind, $([[ $n == XDIR ]] && echo "1, 'AZ03'" || echo "0, ''"));
       CREATE TEMP TABLE s AS SELECT * FROM Kvz_SimboliPianoBase WHERE Esercizio = 2026 AND ModelloRiclassific = 'PRD'
         AND NomeSimbolo = 'DIRETTO';
       UPDATE s SET ModelloRiclassific = 'T6', NomeSimbolo = '$n'; INSERT INTO Kvz_SimboliPianoBase SELECT * FROM s;
       CREATE TEMP TABLE e AS SELECT * FROM Kvz_ElencoContiSimboloPBase WHERE Esercizio = 2026 AND ModelloRiclassific = 'PRD'
         AND NomeSimbolo = 'DIRETTO';
       UPDATE e SET ModelloRiclassific = 'T6', NomeSimbolo = '$n'; INSERT INTO Kvz_ElencoContiSimboloPBase SELECT * FROM e"
  done
  new_model T6 L _LDIR X _XDIR
  run_model T6
  expect_rc 0
  local m
  for m in 1 6; do
    same "PRD's direct margin through another company, month $m" "$(cents T6 X $m)" "$(cents T6 L $m)"
  done
  [[ $(cents T6 L 1) != 0 ]] || fail "PRD's direct margin is 0 in January"
}

# Another company's result symbol over a range of codes reads each month at the positions its codes
# have there that month: after CE's VA is removed there and only October and November run again,
# RN sits one place up in those months and at its old place in the others.
case_other_company_result_position() {
  [[ $company == x.db ]] || return 0  # another company is a file beside this one
  fresh
  "$here/CopyCompany.sh" "$demo" az03.db || exit 1
  local az=("$kvzbin" --db az03.db --date 31/12/2026)
  "${az[@]}" --yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit \
    --delete-row "$righe:Codice=VA" --save </dev/null >/dev/null 2>&1 || fail "CE's VA not removed in the other company"
  "${az[@]}" open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=10 \
    --set RCL_PBASE_MESE=11 --set RCL_PBASE_TUTTI_MOD=Si --run </dev/null >/dev/null 2>&1  # ends with errors: rows read VA
  q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, DataSource) VALUES ('AZ03', 'Altra azienda', 'az03');
     INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo, UsaAziendaEsterna, Azienda)
       SELECT Esercizio, 'T8', 'XUT', TipoSimbolo, 1, 'AZ03' FROM Kvz_AnagSimboli WHERE Esercizio = 2026 AND NomeSimbolo = 'UTILE';
     CREATE TEMP TABLE o AS SELECT * FROM Kvz_SimboliOutputRiclassif WHERE Esercizio = 2026 AND NomeSimbolo = 'UTILE';
     UPDATE o SET ModelloRiclassific = 'T8', NomeSimbolo = 'XUT'; INSERT INTO Kvz_SimboliOutputRiclassif SELECT * FROM o"
  new_model T8 X _XUT
  run_model T8
  expect_rc 0
  local m rn
  for m in 1 9 10 11; do
    rn=$(sqlite3 az03.db "SELECT CAST(ROUND(Valore9 * 100) AS BIGINT) FROM Kvz_Riclassificato WHERE Esercizio = 2026
      AND ModelloRiclassific = 'CE' AND CodRiclassificato = 'RN' AND Mese = $m AND TipoDatoPianoBase % 65536 = 0")
    same "the other company's RN, month $m" "$(cents T8 X "$m")" "$rn"
  done
}

# What the run stores as an amount is to the cent, on every backend: no binary tails; so an average
# of stored results is the same half cent on both, rounded away from zero.
case_stored_cents() {
  fresh
  run_model CE
  expect_rc 0
  stored "SELECT COUNT(*) FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'
    AND CodRiclassificato NOT IN ('MOLP', 'CPA') AND TipoDatoPianoBase % 65536 = 0
    AND Valore <> CAST(ROUND(Valore * 100) AS BIGINT) / 100.0" 0
  try open $docs.BDPropSimboloOutRiclass --set OUTRCL_SYMB_MODELLO_VIS=RA --set OUTRCL_NOME_SIMBOLO=XAVG \
    --set OUTRCL_SYMB_MODELLO=CE --set OUTRCL_SYMB_CODICE=AM --set OUTRCL_SYMB_CODICE_A=RN --save
  expect_rc 0
  q "UPDATE Kvz_SimboliOutputRiclassif SET AggregFunction = $((aggreg + 1)) WHERE ModelloRiclassific = 'RA'"
  new_model RA A _XAVG
  run_model RA
  expect_rc 0
  local m
  for m in 6 8; do
    same "the average of CE's AM..RN, month $m" "$(cents RA A $m)" "$(q "SELECT CASE WHEN s < 0 THEN -((-2 * s + n) / (2 * n))
      ELSE (2 * s + n) / (2 * n) END FROM (SELECT CAST(SUM(CAST(ROUND(Valore * 100) AS BIGINT)) AS BIGINT) s, COUNT(*) n
      FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND Mese = $m
      AND TipoDatoPianoBase % 65536 = 0 AND Posizione BETWEEN 6 AND 11) a")"
  done
}

# Half of a sum of cents over the centres is an exact half cent: stored away from zero on every
# backend, whatever binary tail adding the centres would leave, and the checker's evaluation of it
# the same cent. The margin of all the centres is an odd number of cents in March and October; a
# large figure moved from one centre to another in those months cancels out.
case_list_half_cent() {
  fresh
  q "INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) VALUES (2026, 'TH', 'XDT', $kind);
     CREATE TEMP TABLE s AS SELECT * FROM Kvz_SimboliPianoBase WHERE Esercizio = 2026 AND ModelloRiclassific = 'CDCCOM'
       AND NomeSimbolo = 'DIRTOT';
     UPDATE s SET ModelloRiclassific = 'TH', NomeSimbolo = 'XDT'; INSERT INTO Kvz_SimboliPianoBase SELECT * FROM s;
     CREATE TEMP TABLE e AS SELECT * FROM Kvz_ElencoContiSimboloPBase WHERE Esercizio = 2026 AND ModelloRiclassific = 'CDCCOM'
       AND NomeSimbolo = 'DIRTOT';
     UPDATE e SET ModelloRiclassific = 'TH', NomeSimbolo = 'XDT'; INSERT INTO Kvz_ElencoContiSimboloPBase SELECT * FROM e;
     UPDATE Kvz_PianoBaseR SET SaldoContabile = SaldoContabile + CASE CentroCommessa WHEN 'MAN' THEN 12345678.91
       ELSE -12345678.91 END, TotaleAssestato = TotaleAssestato + CASE CentroCommessa WHEN 'MAN' THEN 12345678.91
       ELSE -12345678.91 END WHERE Esercizio = 2026 AND Mese IN (3, 10) AND ContoKvz = '2001003'
       AND CentroCommessa IN ('MAN', 'PRD')"
  new_model TH S _XDT H 100+_XDT*0,5
  run_model TH
  expect_rc 0
  local m s
  for m in 3 10; do
    s=$(cents TH S $m)
    ((s % 2)) || fail "month $m: the centres' margin $s cents is even: no half cent to round"
    same "100 and half the centres' margin of month $m" "$(cents TH H $m)" "$((10000 + (s < 0 ? -((1 - s) / 2) : (s + 1) / 2)))"
  done
  local faults
  faults=$("$(dirname "$kvzbin")/kvz_check" "$company" --year 2026 --results TH 2>&1) ||
    fail "the checker finds faults: $(grep -v '^kvz_check' <<<"$faults" | head -n 4)"
}

# Saving a model counts every account a base-plan symbol reads: ">= 3003" the accounts from 3003 on,
# "<> 30" every account but 30.
case_usage_of_operators() {
  fresh
  sales_symbol T8 XGE "TipoOpeConto = $((15013 * 65536 + 2)), ValDaConto = '3003'"
  sales_symbol T8 XNE "TipoOpeConto = $((15013 * 65536 + 5)), ValDaConto = '30'"
  new_model T8 G _XGE N _XNE
  local counted="SELECT Codice FROM Kvz_ContatoriDettaglio WHERE Esercizio = 2026 AND ModelloRiclassific = 'T8'
    AND CodiceCheUtilizza" accounts="SELECT ContoKvz FROM Kvz_AnagConti WHERE Esercizio = 2026 AND ContoKvz"
  stored "$counted = 'G' ORDER BY Codice" "$(q "$accounts >= '3003' ORDER BY ContoKvz")"
  stored "$counted = 'N' ORDER BY Codice" "$(q "$accounts <> '30' ORDER BY ContoKvz")"
}

# A split removed from an account in the register names the list symbols that read the account with
# that cost centre, and asks; removed, the run fails on the symbol, naming the member gone.
case_split_removed() {
  fresh
  q "INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) VALUES (2026, 'T9', 'XSPL', $kind);
     CREATE TEMP TABLE s AS SELECT * FROM Kvz_SimboliPianoBase WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'
       AND NomeSimbolo = 'VENDITE';
     UPDATE s SET ModelloRiclassific = 'T9', NomeSimbolo = 'XSPL', TipoOpeConto = $((15013 * 65536 + 8)), WhereConto = 1,
       SelContoVuoto = 0, WhereCdcComm = 1;
     INSERT INTO Kvz_SimboliPianoBase SELECT * FROM s;
     INSERT INTO Kvz_ElencoContiSimboloPBase (Esercizio, ModelloRiclassific, NomeSimbolo, ContoSelez, TipoCentroComm,
       CentroCommessa, SegnoConto)
       SELECT 2026, 'T9', 'XSPL', ContoKvz, Tipo, CentroCommessa, $((15019 * 65536)) FROM Kvz_CentriCommPianoConti
       WHERE Esercizio = 2026 AND ContoKvz = '2001001' AND CentroCommessa = 'MAN'"
  new_model T9 S _XSPL
  run_model T9
  expect_rc 0
  same "2001001 with MAN in March" "$(cents T9 S 3)" "$(q "SELECT CAST(ROUND(SUM(SaldoContabile) * 100) AS BIGINT)
    FROM Kvz_PianoBaseR WHERE Esercizio = 2026 AND Mese = 3 AND ContoKvz = '2001001' AND CentroCommessa = 'MAN'")"
  local togli=(open $docs.DAnagConti --find --set ContoKvz=2001001 --save --edit --delete-row "Centri/Commesse:Codice=MAN" --save)
  try "${togli[@]}"
  expect_rc 1
  said "Il centro di costo MAN del conto 2001001 dell'esercizio 2026 e' letto dai simboli XSPL (T9)"
  stored "SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE ContoKvz = '2001001' AND CentroCommessa = 'MAN'" 1
  try --yes "${togli[@]}"
  expect_rc 0
  stored "SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE ContoKvz = '2001001' AND CentroCommessa = 'MAN'" 0
  run_model T9
  expect_rc 1
  said "Il simbolo XSPL legge il conto 2001001 con il centro di costo o la commessa MAN, che il conto non ha nell'esercizio 2026."
}

# Another company's code typed in the base-plan symbol form leaves the name typed as it is.
case_typed_name_other_company() {
  [[ $company == x.db ]] || return 0  # another company is a file beside this one
  fresh
  "$here/CopyCompany.sh" "$demo" az03.db || exit 1
  q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, DataSource) VALUES ('AZ03', 'Altra azienda', 'az03')"
  try open $docs.BDPropSimboloPBase --set PB_SYMB_MODELLO=CE --set PB_SYMB_NOME_SIMBOLO=IMMOB --set SEL_AZ_ESTERNA=Si \
    --set SEL_AZ_COD_AZIENDA=AZ03 --press PB_SYMB_SEL_SALDO "--set=PB_SYMB_OPE_CONTO==" --set PB_SYMB_CONTO_DA=30 --save
  expect_rc 0
  stored "SELECT NomeSimbolo || ':' || Azienda FROM Kvz_AnagSimboli WHERE ModelloRiclassific = 'CE' AND UsaAziendaEsterna = 1" \
    "IMMOB:AZ03"
}

cases=("$@")
((${#cases[@]})) || cases=(range month_operator own_code macro budget_sign explosion_other_company centre_copy ratio_warning ratio_range explosion_per_centre
  result_position_by_kind result_over_grouping month_bounds kind_without_extra result_kind_not_run share_fails
  other_company_centre_list stored_cents list_half_cent usage_of_operators split_removed typed_name_other_company)
for case in "${cases[@]}"; do
  "case_$case"
done
((failed)) && exit 1
echo "every formula rule held"
