#!/usr/bin/env bash
# Two users at once on a copy of the demo job's company, each case started together at several
# offsets, the company's invariants (kvz_check) after each pair:
#  - counters: two models saved at once, each with a new row reading the symbol ACQUISTI both
#    models have: every use of the shared codes is counted (the checker recounts every counter);
#  - same_model: two users each adding a row to one model: each save keeps the other's row and
#    counts its uses (or one is told the model is in use, or was saved by the other meanwhile);
#  - creations: two users creating one model, then one account: one saves it, the other is told it
#    exists (never the database's duplicate key);
#  - budget_share: an account's budget deleted while a centre's share of it is given: the
#    centre's budget is written whole from the account's, or not at all;
#  - extra_delete_month: an extra-accounting code deleted while a month's formulas are saved, one
#    typed on that code: the code goes with all its months, or keeps the month saved;
#  - grouping_delete_during_run: a grouping deleted while a run by it computes: nothing of the
#    grouping's results is left;
#  - delete_during_run: a model deleted while a run computes every model: either the delete waits
#    for the run or the run for the delete, and nothing of the deleted model is left; the same for
#    a row taken off a model in its edit.
#  - same_record: two users editing one account (one its description, the other its budget code),
#    one extra-accounting code (its description, a month's formula) and one model (a row's
#    formula, its description): each save keeps the other's change, or is refused naming it (or
#    told the record is in use); never written over; and one new budget both create: held once;
#  - register_month: a code's register save and a month's formulas saved on it at once: every use
#    their formulas make is counted (the checker recounts every counter);
#  - shares_total: two users giving two centres of one account 60 % of its budget each: one is
#    refused, the total never passes 100 %;
#  - code_creations: two users creating one budget code, one grouping code, one extra-accounting
#    code: one saves it, the other is told it exists, in words.
#  - symbol_model_delete: a base-plan symbol saved on its form while another user deletes the model
#    (or extra-accounting code) the form took: the save is refused in words, no symbol left behind.
# And, alone, row_refused: a results row the database refuses (a trigger) fails the run with the
# database's reason said once, as on SQLite on the server too (never an aborted transaction's
# echoes, nor a formula's symbol the failed reads made unknown), and keeps nothing.
# Usage: UsersAtOnce.sh KVZ KVZ_CHECK DEMO YEAR CASE
# DEMO: the demo job's SQLite file, or pg:NAME, that database on the server of KVZ_TEST_PG.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/StopsSaid.sh"
kvz=$1 check=$2 demo=$3 year=$4 case=$5
work=$(mktemp -d /tmp/kvz-users.XXXXXX)
if [[ $demo == pg:* ]]; then
  if [[ -z ${KVZ_TEST_PG:-} ]]; then
    echo "KVZ_TEST_PG is not set: no server for two users"
    [[ ${CI:-} == true ]] && exit 1
    exit 77
  fi
  base=${KVZ_TEST_PG%%\?*}
  server=${base%/*}
  name=kvz_users_${case}_$$
  db=$server/$name
  sql() { PGOPTIONS="-c client_min_messages=warning" psql "$db" -XqtA -v ON_ERROR_STOP=1 -c "$1"; }
  admin() { PGOPTIONS="-c client_min_messages=warning" psql "$server/postgres" -XqtA -v ON_ERROR_STOP=1 -c "$1" >/dev/null; }
  # The template may be in use for a moment by another test's copy: tried again.
  fresh() {
    admin "DROP DATABASE IF EXISTS $name WITH (FORCE)"
    local try
    for try in {1..40}; do
      admin "CREATE DATABASE $name TEMPLATE ${demo#pg:}" 2>/dev/null && return
      sleep 0.5
    done
    admin "CREATE DATABASE $name TEMPLATE ${demo#pg:}"
  }
  cleanup() { admin "DROP DATABASE IF EXISTS $name WITH (FORCE)" 2>/dev/null || true; rm -rf "$work"; }
else
  db=$work/x.db
  sql() { sqlite3 "$db" "$1"; }
  fresh() { rm -f "$db" "$db-wal" "$db-shm"; sqlite3 "$demo" ".backup '$db'"; }
  cleanup() { rm -rf "$work"; }
fi
on_exit cleanup
fail() { echo "FAIL: $*"; exit 1; }
docs=KvzNet.KvzMod.KvzDocuments
rows="Righe riclassificazioni"
# k USER ARGS...: kvz as one of two users (each its own settings and report folder).
k() {
  local user=$1
  shift
  mkdir -p "$work/settings$user"
  KVZ_SETTINGS_DIR=$work/settings$user "$kvz" --db "$db" --date "31/12/$year" --report-dir "$work/report$user" "$@"
}
# at_once OFFSET 'ARGS A' 'ARGS B': the second user starts OFFSET seconds after the first; each
# one's status and output in $work/{a,b}.{rc,out}.
at_once() {
  local offset=$1
  (set +e; eval "k 1 $2" >"$work/a.out" 2>&1; echo $? >"$work/a.rc") &
  local first=$!
  sleep "$offset"
  (set +e; eval "k 2 $3" >"$work/b.out" 2>&1; echo $? >"$work/b.rc")
  wait "$first"
  for u in a b; do
    ! grep -E "Sanitizer|runtime error|duplicate key|current transaction is aborted|violates|\[in: " "$work/$u.out" ||
      fail "user $u at offset $offset met the database's own text:" "$(cat "$work/$u.out")"
  done
}
sound() {
  "$check" "$db" --year "$year" >"$work/check.out" 2>&1 || fail "after $1 the company is not sound:" "$(head -20 "$work/check.out")"
}
offsets=(0 0.02 0.05 0.1 0.2 0.4)

case $case in
counters)
  fresh
  i=0
  for offset in "${offsets[@]}"; do
    i=$((i + 1))
    at_once "$offset" \
      "open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --add-row '$rows' \
        '--cell=$rows:Codice=:Codice=UA$i' '--cell=$rows:Codice=UA$i:Formula=_ACQUISTI' --save" \
      "open $docs.DModelliRiclassific --find --set ModelloRiclassific=CEC --save --edit --add-row '$rows' \
        '--cell=$rows:Codice=:Codice=UB$i' '--cell=$rows:Codice=UB$i:Formula=_ACQUISTI' --save"
    [[ $(cat "$work/a.rc") == 0 && $(cat "$work/b.rc") == 0 ]] ||
      fail "two saves of different models at offset $offset:" "$(cat "$work/a.out" "$work/b.out")"
    sound "two saves at offset $offset"
  done
  # Each save counted its row's use of the symbol: twelve more than the demo's.
  counted=$(sql "SELECT ContatoreUtilizzi FROM Kvz_ContatoriCodici WHERE Esercizio = $year AND Codice = 'ACQUISTI'")
  stored=$(sql "SELECT SUM(ContatoreUtilizzi) FROM Kvz_ContatoriDettaglio WHERE Esercizio = $year AND Codice = 'ACQUISTI'")
  [[ $counted == "$stored" ]] || fail "the symbol's counter says $counted, its stored uses $stored"
  ;;
same_model)
  fresh
  i=0
  for offset in "${offsets[@]}" "${offsets[@]}"; do
    i=$((i + 1))
    at_once "$offset" \
      "open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --add-row '$rows' \
        '--cell=$rows:Codice=:Codice=UA$i' '--cell=$rows:Codice=UA$i:Formula=_ACQUISTI' --save" \
      "open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit --add-row '$rows' \
        '--cell=$rows:Codice=:Codice=UB$i' '--cell=$rows:Codice=UB$i:Formula=_RCE' --save"
    for u in a b; do
      [[ $(cat "$work/$u.rc") == 0 ]] || grep -qE "in uso da un altro utente|modificato da un altro utente|occupata" "$work/$u.out" ||
        fail "user $u's edit at offset $offset:" "$(cat "$work/$u.out")"
    done
    sound "two edits of one model at offset $offset"
  done
  ;;
creations)
  one_saved() {  # one_saved WHAT TOLD: one user saved, the other was told TOLD
    local rcs
    rcs="$(cat "$work/a.rc") $(cat "$work/b.rc")"
    [[ $rcs == "0 1" || $rcs == "1 0" ]] || fail "two creations of $1 at offset $offset ended $rcs:" "$(cat "$work/a.out" "$work/b.out")"
    grep -q "$2" "$work/a.out" "$work/b.out" ||
      fail "the user refused at offset $offset was not told $1 exists:" "$(cat "$work/a.out" "$work/b.out")"
  }
  fresh
  for offset in "${offsets[@]}"; do
    i=${offset/./}
    model="open $docs.DModelliRiclassific --new --set ModelloRiclassific=KX$i '--set=Descrizione=Nuovo' --add-row '$rows' \
      '--cell=$rows:1:Codice=R1' '--cell=$rows:1:Formula=1' --save"
    at_once "$offset" "$model" "$model"
    one_saved "the model" "Il modello KX$i esercizio $year esiste gia'."
    account="open $docs.DAnagConti --new --set ContoKvz=KA$i --set Descrizione=Prova --save"
    at_once "$offset" "$account" "$account"
    one_saved "the account" "Il conto KA$i esercizio $year esiste gia'."
    sound "two creations at offset $offset"
  done
  ;;
budget_share)
  # An account's budget deleted while another user gives a centre its share of it: the share's
  # budget is written whole from the account's, or not at all.
  fresh
  i=0
  for offset in "${offsets[@]}"; do
    i=$((i + 1))
    k 1 open $docs.BDSelezBudget --dblclick 'Conti:Conto Kvz=2201004' '--cell=Righe budget:Mese=10:Importo=12085,79' \
      --save >"$work/budget.out" 2>&1 || fail "the budget of 2201004:" "$(cat "$work/budget.out")"
    at_once "$offset" \
      "--yes open $docs.DBudget --find '--set=Conto raggruppato=2201004' --save --delete" \
      "open $docs.BDSelezBudget --row 'Conti:Conto Kvz=2201004' '--cell=Centri commesse:CentroCommessa=COM:Ripartizione=$((10 + i))'"
    for u in a b; do
      [[ $(cat "$work/$u.rc") == 0 ]] || grep -qE "sta salvando un budget|occupata" "$work/$u.out" ||
        fail "user $u at offset $offset failed without a reason a person reads:" "$(cat "$work/$u.out")"
    done
    sound "a budget deleted while a centre takes its share at offset $offset"
  done
  ;;
extra_delete_month)
  # An extra-accounting code deleted while another user saves a month's formulas, one of them on
  # that code: the code goes with every month it has, or keeps the month saved; the formula typed
  # on a code already gone is named as not saved.
  for offset in "${offsets[@]}"; do
    fresh
    at_once "$offset" \
      "--yes open $docs.DCodExtracont --find --set Codice=ADD_RSV --save --delete" \
      "open $docs.BDInsExtracontMensili --set=Mese=6 '--cell=Codici extracontabili:Codice extracontabile=ADD_ACQ:Formula=61' \
        '--cell=Codici extracontabili:Codice extracontabile=ADD_RSV:Formula=20+6' --press '&Salva'"
    for u in a b; do
      # (the grid of a month opened after the delete has no row of the code)
      [[ $(cat "$work/$u.rc") == 0 ]] ||
        grep -qE "sta salvando dei codici extracontabili|occupata|No row of Codici extracontabili shows" "$work/$u.out" ||
        fail "user $u at offset $offset failed without a reason a person reads:" "$(cat "$work/$u.out")"
    done
    left=$(sql "SELECT COUNT(*) FROM Kvz_CodExtracontabiliMesi WHERE Esercizio = $year AND CodExtracont = 'ADD_RSV'")
    if [[ $(sql "SELECT COUNT(*) FROM Kvz_CodExtracontabili WHERE Esercizio = $year AND CodExtracont = 'ADD_RSV'") == 0 ]]; then
      [[ $left == 0 ]] || fail "the code deleted at offset $offset left $left months behind"
    fi
    sound "a code deleted while a month's formulas are saved at offset $offset"
  done
  ;;
grouping_delete_during_run)
  # A grouping deleted while a run by it computes its models: no result of the grouping is left.
  for offset in 0 0.05 0.1 0.2 0.4 0.8; do
    fresh
    at_once "$offset" \
      "open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=$year --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
        --set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=CDC --run" \
      "--yes open $docs.DCodRaggruppamenti --find --set CodRaggrupp=CDC --save --delete"
    sound "a grouping deleted during a run by it at offset $offset"
  done
  ;;
delete_during_run)
  for offset in 0 0.05 0.1 0.2 0.4 0.8; do
    fresh
    k 1 open $docs.DModelliRiclassific --new --set ModelloRiclassific=KDEL --set=Descrizione=Copia \
      --set RCL_COPIA_DA=CE --press RCL_COPIA --save >"$work/copy.out" 2>&1 || fail "the copy of CE:" "$(cat "$work/copy.out")"
    at_once "$offset" \
      "open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=$year --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
        --set RCL_PBASE_TUTTI_MOD=Si --run" \
      "--yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=KDEL --save --delete"
    [[ $(cat "$work/a.rc") == 0 ]] || grep -q "occupata" "$work/a.out" ||
      fail "the run at offset $offset failed without a reason a person reads:" "$(cat "$work/a.out")"
    [[ $(cat "$work/b.rc") == 0 ]] || grep -q "occupata" "$work/b.out" ||
      fail "the delete at offset $offset failed without a reason a person reads:" "$(cat "$work/b.out")"
    left=$(sql "SELECT (SELECT COUNT(*) FROM Kvz_RiclassificatoTesta WHERE ModelloRiclassific = 'KDEL')
      + (SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'KDEL')
      - (SELECT COUNT(*) FROM Kvz_RiclassificazioneTesta WHERE ModelloRiclassific = 'KDEL') * 1000000")
    [[ $(cat "$work/b.rc") != 0 || $left == 0 ]] || fail "the model deleted at offset $offset left $left results rows behind"
    sound "a delete during a run at offset $offset"
    # A row taken off a model in its edit while a run computes it: no result of the row is left.
    at_once "$offset" \
      "open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=$year --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
        --set RCL_PBASE_TUTTI_MOD=Si --run" \
      "--yes open $docs.DModelliRiclassific --find --set ModelloRiclassific=CE --save --edit '--delete-row=$rows:Codice=MOLP' --save"
    [[ $(cat "$work/b.rc") == 0 ]] || grep -q "occupata" "$work/b.out" ||
      fail "the row's removal at offset $offset failed without a reason a person reads:" "$(cat "$work/b.out")"
    sound "a row removed during a run at offset $offset"
  done
  ;;
same_record)
  fresh
  sql "INSERT INTO Kvz_CodiciBudget (CodiceBudget, Descrizione) VALUES ('BUA', 'Budget A'), ('BUB', 'Budget B')" >/dev/null
  codes=(BUA BUB)
  # told U: user U saved, or was refused naming the other's change (or the record being in use).
  told() {
    [[ $(cat "$work/$1.rc") == 0 ]] ||
      grep -qE "modificato da un altro utente dopo l'apertura \(|in uso da un altro utente|occupata|sta salvando" "$work/$1.out" ||
      fail "user $1 at offset $offset was refused without the other's change named:" "$(cat "$work/$1.out")"
  }
  i=0
  for offset in "${offsets[@]}" "${offsets[@]}"; do
    i=$((i + 1))
    code=${codes[$((i % 2))]}
    at_once "$offset" \
      "open $docs.DAnagConti --find --set Esercizio=$year --set ContoKvz=2201004 --save --edit '--set=Descrizione=Conto $i' --save" \
      "open $docs.DAnagConti --find --set Esercizio=$year --set ContoKvz=2201004 --save --edit --set CodiceBudget=$code --save"
    told a
    told b
    got=$(sql "SELECT Descrizione || '|' || CodiceBudget FROM Kvz_AnagConti WHERE Esercizio = $year AND ContoKvz = '2201004'")
    [[ $(cat "$work/a.rc") != 0 || ${got%|*} == "Conto $i" ]] || fail "the account's description saved at offset $offset is lost: $got"
    [[ $(cat "$work/b.rc") != 0 || ${got#*|} == "$code" ]] || fail "the account's budget code saved at offset $offset is lost: $got"
    at_once "$offset" \
      "open $docs.DCodExtracont --find --set Esercizio=$year --set Codice=ADD_RSV --save --edit '--set=Descrizione=Codice $i' --save" \
      "open $docs.DCodExtracont --find --set Esercizio=$year --set Codice=ADD_RSV --save --edit '--cell=Mesi:Mese=3:Formula=$i+1' --save"
    told a
    told b
    got=$(sql "SELECT t.Descrizione || '|' || m.Formula FROM Kvz_CodExtracontabili t JOIN Kvz_CodExtracontabiliMesi m
      ON m.Esercizio = t.Esercizio AND m.CodExtracont = t.CodExtracont AND m.Mese = 3
      WHERE t.Esercizio = $year AND t.CodExtracont = 'ADD_RSV'")
    [[ $(cat "$work/a.rc") != 0 || ${got%|*} == "Codice $i" ]] || fail "the code's description saved at offset $offset is lost: $got"
    [[ $(cat "$work/b.rc") != 0 || ${got#*|} == "$i+1" ]] || fail "the code's March formula saved at offset $offset is lost: $got"
    # A model: one user a row's formula, the other the header's description.
    at_once "$offset" \
      "open $docs.DModelliRiclassific --find --set Esercizio=$year --set ModelloRiclassific=CE --save --edit \
        '--cell=$rows:Codice=ADD:Formula=$i' --save" \
      "open $docs.DModelliRiclassific --find --set Esercizio=$year --set ModelloRiclassific=CE --save --edit \
        '--set=Descrizione=Modello $i' --save"
    told a
    told b
    got=$(sql "SELECT r.Formula || '|' || t.Descrizione FROM Kvz_RiclassificazioneTesta t JOIN Kvz_RiclassificazioneRighe r
      ON r.Esercizio = t.Esercizio AND r.ModelloRiclassific = t.ModelloRiclassific AND r.CodRiclassificato = 'ADD'
      WHERE t.Esercizio = $year AND t.ModelloRiclassific = 'CE'")
    [[ $(cat "$work/a.rc") != 0 || ${got%%|*} == "$i" ]] || fail "the model's row formula saved at offset $offset is lost: $got"
    [[ $(cat "$work/b.rc") != 0 || ${got#*|} == "Modello $i" ]] || fail "the model's description saved at offset $offset is lost: $got"
    sound "two edits of one record at offset $offset"
  done
  # A budget neither user found: both create it, each typing a month of its own. One budget of
  # the kind is left, holding each saved month; a user refused is told why.
  accounts=($(sql "SELECT c.ContoKvz FROM Kvz_AnagConti c WHERE c.Esercizio = $year AND c.UltimoLivelloRaggrupp % 65536 = 1
    AND c.TipoConto % 65536 = 0 AND NOT EXISTS (SELECT 1 FROM Kvz_BudgetT t WHERE t.Esercizio = c.Esercizio
    AND t.ContoKvz = c.ContoKvz) ORDER BY c.ContoKvz LIMIT ${#offsets[@]}"))
  [[ ${#accounts[@]} == "${#offsets[@]}" ]] || fail "the demo has too few accounts without a budget: ${accounts[*]}"
  i=0
  for offset in "${offsets[@]}"; do
    conto=${accounts[$i]}
    i=$((i + 1))
    at_once "$offset" \
      "open $docs.BDSelezBudget --dblclick 'Conti:Conto Kvz=$conto' '--cell=Righe budget:Mese=2:Importo=$i,25' --save" \
      "open $docs.BDSelezBudget --dblclick 'Conti:Conto Kvz=$conto' '--cell=Righe budget:Mese=5:Importo=$i,50' --save"
    for u in a b; do
      [[ $(cat "$work/$u.rc") == 0 ]] ||
        grep -qE "Esiste gia' un budget|modificato da un altro utente|in uso da un altro utente|occupata|sta salvando" "$work/$u.out" ||
        fail "user $u's new budget of $conto at offset $offset was refused without a reason a person reads:" "$(cat "$work/$u.out")"
    done
    held=$(sql "SELECT COUNT(*) FROM Kvz_BudgetT WHERE Esercizio = $year AND ContoKvz = '$conto' AND CentroCommessa = ''")
    [[ $held == 1 ]] || fail "two users' new budget of $conto at offset $offset is held $held times"
    got=$(sql "SELECT r.Mese || '=' || CAST(r.ImportoMese * 100 AS INTEGER) FROM Kvz_BudgetR r JOIN Kvz_BudgetT t ON t.IDBudget = r.IDBudget
      WHERE t.Esercizio = $year AND t.ContoKvz = '$conto' AND t.CentroCommessa = '' AND r.Mese IN (2, 5) ORDER BY r.Mese" | tr '\n' ' ')
    [[ $(cat "$work/a.rc") != 0 || $got == *"2=${i}25 "* ]] || fail "the February saved at offset $offset is lost: $got"
    [[ $(cat "$work/b.rc") != 0 || $got == *"5=${i}50 "* ]] || fail "the May saved at offset $offset is lost: $got"
    sound "two new budgets of one account at offset $offset"
  done
  ;;
register_month)
  fresh
  i=0
  for offset in "${offsets[@]}"; do
    i=$((i + 1))
    at_once "$offset" \
      "open $docs.DCodExtracont --find --set Esercizio=$year --set Codice=ADD_RSV --save --edit '--cell=Mesi:Mese=4:Formula=_ADD_ACQ+$i' --save" \
      "open $docs.BDInsExtracontMensili --set=Mese=4 '--cell=Codici extracontabili:Codice extracontabile=ADD_RSV:Formula=_ADD_ACQ*$i' \
        --press '&Salva'"
    for u in a b; do
      [[ $(cat "$work/$u.rc") == 0 ]] ||
        grep -qE "modificato da un altro utente|in uso da un altro utente|occupata|sta salvando" "$work/$u.out" ||
        fail "user $u at offset $offset failed without a reason a person reads:" "$(cat "$work/$u.out")"
    done
    sound "a code's register save and a month's formulas at offset $offset"
  done
  ;;
shares_total)
  # Two centres of one account whose budget has a split.
  fresh
  pick=$(sql "SELECT ContoKvz || ' ' || MIN(CentroCommessa) || ' ' || MAX(CentroCommessa) FROM Kvz_CentriCommPianoConti
    WHERE Esercizio = $year AND Tipo % 65536 = 0 GROUP BY ContoKvz HAVING COUNT(*) >= 2 ORDER BY ContoKvz LIMIT 1")
  read -r conto c1 c2 <<<"$pick"
  [[ -n ${c2:-} ]] || fail "the demo has no account with two centres"
  for offset in "${offsets[@]}"; do
    fresh
    sql "UPDATE Kvz_CentriCommPianoConti SET PercRipartizioneBudget = 0 WHERE Esercizio = $year AND ContoKvz = '$conto'" >/dev/null
    at_once "$offset" \
      "open $docs.BDSelezBudget --row 'Conti:Conto Kvz=$conto' '--cell=Centri commesse:CentroCommessa=$c1:Ripartizione=60'" \
      "open $docs.BDSelezBudget --row 'Conti:Conto Kvz=$conto' '--cell=Centri commesse:CentroCommessa=$c2:Ripartizione=60'"
    rcs="$(cat "$work/a.rc") $(cat "$work/b.rc")"
    [[ $rcs == "0 1" || $rcs == "1 0" ]] || fail "two shares of 60 % at offset $offset ended $rcs:" "$(cat "$work/a.out" "$work/b.out")"
    grep -qE "oltre il 100%|in uso da un altro utente|sta salvando" "$work/a.out" "$work/b.out" ||
      fail "the share refused at offset $offset was not told why:" "$(cat "$work/a.out" "$work/b.out")"
    total=$(sql "SELECT CAST(SUM(PercRipartizioneBudget) AS INTEGER) FROM Kvz_CentriCommPianoConti
      WHERE Esercizio = $year AND ContoKvz = '$conto' AND Tipo % 65536 = 0")
    [[ $total == 60 ]] || fail "the shares at offset $offset total $total %"
    sound "two shares of one account at offset $offset"
  done
  ;;
code_creations)
  fresh
  one_saved() {  # one_saved WHAT: one user saved, the other was told it exists
    local rcs
    rcs="$(cat "$work/a.rc") $(cat "$work/b.rc")"
    [[ $rcs == "0 1" || $rcs == "1 0" ]] || fail "two creations of $1 at offset $offset ended $rcs:" "$(cat "$work/a.out" "$work/b.out")"
    grep -qE "esiste gi(a'|à)" "$work/a.out" "$work/b.out" ||
      fail "the user refused at offset $offset was not told $1 exists:" "$(cat "$work/a.out" "$work/b.out")"
  }
  for offset in "${offsets[@]}"; do
    i=${offset/./}
    budget="open $docs.DCodBudget --new '--set=Codice budget=NB$i' --set Descrizione=Prova --save"
    at_once "$offset" "$budget" "$budget"
    one_saved "the budget code"
    grouping="open $docs.DCodRaggruppamenti --new --set CodRaggrupp=NG$i --set Descrizione=Prova --save"
    at_once "$offset" "$grouping" "$grouping"
    one_saved "the grouping code"
    extra="open $docs.DCodExtracont --new --set Esercizio=$year --set Codice=NX$i --set Descrizione=Prova --save"
    at_once "$offset" "$extra" "$extra"
    one_saved "the extra-accounting code"
    sound "two creations of codes at offset $offset"
  done
  ;;
symbol_model_delete)
  # The delete of the symbol's model (or extra-accounting code) is played by another session that
  # holds the database (on the server, the owners' table as a delete does) from before the symbol's
  # form takes its owner until it commits.
  fresh
  k 1 open $docs.DModelliRiclassific --new --set ModelloRiclassific=KSYM --set=Descrizione=Nuovo --add-row "$rows" \
    "--cell=$rows:1:Codice=R1" "--cell=$rows:1:Formula=1" --save >"$work/model.out" 2>&1 ||
    fail "the model KSYM:" "$(cat "$work/model.out")"
  # OWNER TABLE:COLUMN:CODE:TABLE THE DELETE HOLDS
  for owner in Kvz_RiclassificazioneTesta:ModelloRiclassific:KSYM:Kvz_RiclassificazioneTesta \
    Kvz_CodExtracontabili:CodExtracont:ADD_RSV:Kvz_CodExtracontabiliMesi; do
    IFS=: read -r table column code held <<<"$owner"
    gone="DELETE FROM $table WHERE Esercizio = $year AND $column = '$code'"
    if [[ $demo == pg:* ]]; then
      PGOPTIONS="-c client_min_messages=warning" psql "$db" -XqtA -v ON_ERROR_STOP=1 >/dev/null \
        -c "BEGIN; LOCK TABLE $held IN SHARE ROW EXCLUSIVE MODE; $gone; SELECT pg_sleep(1.5); COMMIT" &
    else
      printf '%s\n' "BEGIN IMMEDIATE;" "$gone;" ".system sleep 1.5" "COMMIT;" | sqlite3 "$db" >/dev/null &
    fi
    holder=$!
    sleep 0.3
    set +e
    k 2 open $docs.BDPropSimboloPBase --set PB_SYMB_MODELLO=$code --set PB_SYMB_NOME_SIMBOLO=SKS --press PB_SYMB_SEL_SALDO \
      --set=PB_SYMB_OPE_CONTO== --set PB_SYMB_CONTO_DA=2302 --save >"$work/b.out" 2>&1
    rc=$?
    set -e
    wait "$holder"
    [[ $rc != 0 ]] && grep -q "cancellato da un altro utente" "$work/b.out" ||
      fail "the symbol of $code deleted meanwhile was not refused in words ($rc):" "$(cat "$work/b.out")"
    [[ $(sql "SELECT COUNT(*) FROM Kvz_AnagSimboli WHERE ModelloRiclassific = '$code' AND NomeSimbolo = 'SKS'") == 0 ]] ||
      fail "the symbol of the deleted $code was kept"
  done
  ;;
row_refused)
  fresh
  before=$(sql "SELECT COUNT(*) || ' ' || CAST(SUM(Valore) AS INTEGER) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CE'")
  if [[ $demo == pg:* ]]; then
    sql "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS \$\$ BEGIN
      IF NEW.codriclassificato = 'AM' THEN RAISE EXCEPTION 'valore rifiutato'; END IF; RETURN NEW; END \$\$;
      CREATE TRIGGER refuse BEFORE INSERT OR UPDATE ON kvz_riclassificato FOR EACH ROW EXECUTE FUNCTION refuse()" >/dev/null
  else
    sql "CREATE TRIGGER refuse BEFORE INSERT ON Kvz_Riclassificato WHEN NEW.CodRiclassificato = 'AM'
      BEGIN SELECT RAISE(ABORT, 'valore rifiutato'); END"
  fi
  set +e
  k 1 open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=$year --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
    --set RCL_PBASE_SEL_PER_CODICE=Si --set RCL_PBASE_TUTTI_MOD=No --set RCL_PBASE_MODELLO=CE --set RCL_PBASE_MODELLO_A=CE \
    --run >"$work/run.out" 2>&1
  rc=$?
  set -e
  [[ $rc == 1 ]] || fail "the run ended $rc:" "$(cat "$work/run.out")"
  [[ $(grep -c "valore rifiutato" "$work/run.out") == 1 ]] || fail "the reason not said once:" "$(cat "$work/run.out")"
  ! grep -E "current transaction is aborted|Simbolo sconosciuto|non si può calcolare" "$work/run.out" ||
    fail "more than the reason said:" "$(cat "$work/run.out")"
  [[ $(sql "SELECT COUNT(*) || ' ' || CAST(SUM(Valore) AS INTEGER) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CE'") == "$before" ]] ||
    fail "the failed run changed CE's results"
  ;;
*) fail "no case $case" ;;
esac
echo "two users at once kept the company sound"
