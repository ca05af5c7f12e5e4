#!/usr/bin/env bash
# Saves that commit by themselves, on copies of the demo job's company, interrupted (SIGINT, as a
# Ctrl-C: KVZ_INTERRUPT_AT=N) at each point of their writing in turn: one stopped before its
# commit is undone and says so, with status 130; one that comes when the commit is done keeps the
# work and says so, with status 0 (a run may say what it kept itself, with 130). A point before the
# save's step (the opening's writes) stops the steps with nothing done.
# The saves: an account's adjustments through "&Salva" and through --run, and a month's formulas of
# the extra-accounting codes through "&Salva".
# Usage: SaveInterrupted.sh KVZ DEMO_DB WORKDIR
set -uo pipefail
kvzbin=$(realpath "$1") demo=$(realpath "$2") work=$3
[[ -f $demo ]] || { echo "save-interrupted: the demo job's company $demo is missing" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
docs=KvzNet.KvzMod.KvzDocuments
fail() { echo "FAIL: $*"; exit 1; }
k() { "$kvzbin" --db x.db --date 31/12/2026 "$@" </dev/null; }
q() { sqlite3 -separator ' ' x.db "$1"; }
copy="$(dirname "$(realpath "$0")")/CopyCompany.sh"
restore() { "$copy" "$demo" x.db || exit 1; }
# What the saves write: the base plan's months (with the parents and splits an adjustment reaches),
# the extra-accounting codes' formulas and the usage counters.
state() {
  q "SELECT IDPianoBase, Mese, SaldoContabile, ImportoRateo, TotaleAssestato FROM Kvz_PianoBaseR ORDER BY 1, 2;
     SELECT IDPianoBase, Mese, Riga, Descrizione, ImportoRateoDett FROM Kvz_PianoBaseRDett ORDER BY 1, 2, 3;
     SELECT Esercizio, CodExtracont, Mese, Formula FROM Kvz_CodExtracontabiliMesi ORDER BY 1, 2, 3;
     SELECT TipoCodice, Codice, ContatoreUtilizzi FROM Kvz_ContatoriCodici ORDER BY 1, 2"
}

undone="kvz: interrupted. Elaborazione interrotta su richiesta utente: nessuna modifica salvata."
whole="kvz: interrupted when the work was already done: all of it is kept."
interrupted_at_each_point() {
  local name=$1 kept=$2
  shift 2
  restore
  local before after
  before=$(state)
  k "$@" >"$name.log" 2>&1 || fail "$name: the save without an interrupt failed: $(tail -n 5 "$name.log")"
  after=$(state)
  [[ $before != "$after" ]] || fail "$name: the save changed nothing"
  local n=1 asBefore=0 asAfter=0 status last now log
  while :; do
    restore
    log=$name-int-$n.log
    KVZ_INTERRUPT_AT=$n k "$@" >"$log" 2>&1
    status=$?
    last=$(tail -n 1 "$log")
    ((status == 0)) && [[ $last != "kvz: interrupted"* ]] && break  # fewer points than n
    now=$(state)
    # Before the save's step ran (a write of the opening) nothing was done: "kvz: interrupted." alone.
    if [[ $now == "$before" ]] && ((status == 130)) && [[ $last == "$undone" || $last == "kvz: interrupted." ]]; then
      ((asAfter == 0)) || fail "$name, interrupted at point $n: undone after a point that kept the save"
      asBefore=$((asBefore + 1))
    elif [[ $now == "$after" ]] && { { ((status == 0)) && [[ $last == "$whole" ]]; } ||
                                     { ((status == 130)) && [[ -n $kept && $last == "$kept" ]]; }; }; then
      asAfter=$((asAfter + 1))
    else
      local as="neither before nor after"
      [[ $now == "$before" ]] && as="as before"
      [[ $now == "$after" ]] && as="as after"
      fail "$name, interrupted at point $n: status $status with the data $as; the last line: $last"
    fi
    n=$((n + 1))
  done
  ((n > 1)) || fail "$name: no point was reached"
  ((asBefore > 0 && asAfter > 0)) || fail "$name: $asBefore points undone, $asAfter kept: not both"
  # Kept only from the commit on: the point just before it and the one after it.
  ((asAfter <= 2)) || fail "$name: kept at $asAfter points: a save interrupted before its commit was committed"
  echo "$name: interrupted at $((n - 1)) points: $asBefore undone and said so, $asAfter kept and said so"
}

assest=(open $docs.BDSelezAssestamento --dblclick "Conti:Conto Kvz=2001001" "--set=Importo totale=1800"
  --press "&Ripartizione")
interrupted_at_each_point adjustment_press "" "${assest[@]}" --press "&Salva"
interrupted_at_each_point adjustment_run "kvz: interrupted. Elaborazione interrotta su richiesta utente: quanto elaborato prima dell'interruzione è stato salvato." \
  "${assest[@]}" --run
interrupted_at_each_point monthly_formulas "" open $docs.BDInsExtracontMensili --set Mese=3 \
  "--cell=Codici extracontabili:1:Formula=12" --press "&Salva"
# A batch interrupted at each point of its writing: one that ends whole is done (status 0, all
# kept); one that gave way to the Ctrl-C never says its step is done.
batch_interrupted_at_each_point() {
  local name=$1 prepare=$2 query=$3
  shift 3
  restore
  q "$prepare" >/dev/null
  k "$@" >"$name.log" 2>&1 || fail "$name: the batch without an interrupt failed: $(tail -n 5 "$name.log")"
  local after n=1 kept=0 stopped=0 status last log
  after=$(q "$query")
  while :; do
    restore
    q "$prepare" >/dev/null
    log=$name-int-$n.log
    KVZ_INTERRUPT_AT=$n k "$@" >"$log" 2>&1
    status=$?
    last=$(tail -n 1 "$log")
    ((status == 0)) && [[ $last != "kvz: interrupted"* ]] && break  # fewer points than n
    if ((status == 0)); then
      [[ $last == "$whole" ]] || fail "$name, interrupted at point $n: status 0 with the last line: $last"
      [[ $(q "$query") == "$after" ]] || fail "$name, interrupted at point $n: status 0 but not all of it kept"
      kept=$((kept + 1))
    elif ((status == 130)); then
      ! grep -q -- "--run: done" "$log" || fail "$name, interrupted at point $n: stopped (130) yet said done"
      stopped=$((stopped + 1))
    else
      fail "$name, interrupted at point $n: status $status; the last line: $last"
    fi
    n=$((n + 1))
  done
  ((kept > 0 && stopped > 0)) || fail "$name: $stopped points stopped, $kept kept whole: not both"
  echo "$name: interrupted at $((n - 1)) points: $stopped stopped, $kept done whole and said so"
}
# The grouping of the accounts not grouped yet (a few dozen points).
batch_interrupted_at_each_point grouping "DELETE FROM Kvz_RaggruppPdC WHERE Conto LIKE '01%'" \
  "SELECT Conto FROM Kvz_RaggruppPdC ORDER BY Conto" open KvzNet.KvzMod.KvzBatch.InitRaggrupPdc --run
# The codes' import: a Ctrl-C once its last line is read has nothing left to stop (all kept, status
# 0); one before stops, saying how many lines it imported.
for i in 1 2 3 4 5 6; do printf '2026%-26s%-64s%02d%s\n' "IMPX$i" "Codice $i" 1 "$i"; done >codici.txt
batch_interrupted_at_each_point codes_import "" \
  "SELECT COUNT(*) FROM Kvz_CodExtracontabiliMesi WHERE CodExtracont LIKE 'IMPX%' AND Formula <> ''" \
  open KvzNet.KvzMod.KvzBatch.ImpCodExtracont "--set=Nome del file da importare:=$work/codici.txt" --run
echo "every interrupted save was undone or kept, as its status and last line said"
