#!/usr/bin/env bash
# The messages of one step counted together: a run by grouping CDC on a copy of the demo job's
# company whose headcount ADDETTI is 0 divides by zero in every centre's model; the step shows the
# first three such lines and one line counting the rest, in Italian, and the log holds them all.
# Usage: WarningsCounted.sh KVZ DEMO_DB WORKDIR
set -uo pipefail
kvzbin=$(realpath "$1") demo=$(realpath "$2") work=$3
[[ -f $demo ]] || { echo "warnings: the demo job's company $demo is missing" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings KVZ_LOG=$work/kvz.log
"$(dirname "$(realpath "$0")")/CopyCompany.sh" "$demo" x.db || exit 1
sqlite3 x.db "UPDATE Kvz_CodExtracontabiliMesi SET Formula = '0' WHERE Esercizio = 2026 AND CodExtracont = 'ADDETTI'" || exit 1
out=$("$kvzbin" --db x.db --date 31/12/2026 open KvzNet.KvzMod.KvzDocuments.DRiclassificPianoBase \
  --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
  --set RCL_PBASE_SEL_PER_RAGGRUPP=Si --set RCL_PBASE_RAGGRUPP=CDC --run 2>&1 </dev/null)
printf '%s\n' "$out" | grep -v "^Calcolo in corso"
fail=0
shown=$(grep -c "Divisione per zero" <<<"$out")
[[ $shown == 3 ]] || { echo "FAIL: $shown lines of the division by zero shown, not 3"; fail=1; }
re='^  … e altri ([0-9]+) come questi \(tutti i ([0-9]+) nel file (.*)\)$'
count=$(grep -E "$re" <<<"$out")
if [[ $(grep -c . <<<"$count") != 1 || ! $count =~ $re ]]; then
  echo "FAIL: not one line counting the rest"
  fail=1
else
  rest=${BASH_REMATCH[1]} all=${BASH_REMATCH[2]} log=${BASH_REMATCH[3]}
  ((all == rest + 3 && all >= 10)) || { echo "FAIL: $rest more of $all"; fail=1; }
  [[ $log == "$KVZ_LOG" ]] || { echo "FAIL: the log named is $log"; fail=1; }
  logged=$(grep -c "Divisione per zero" "$KVZ_LOG")
  [[ $logged == "$all" ]] || { echo "FAIL: the log holds $logged lines of the division by zero, not $all"; fail=1; }
  models=$(grep "Divisione per zero" "$KVZ_LOG" | sed 's/,.*//' | sort -u | wc -l)
  ((models > 1)) || { echo "FAIL: the lines come from $models model"; fail=1; }
fi
# The ledger import's accounts without a balance-sheet account, each with its own description:
# one kind, three lines shown and one counting the rest.
"$(dirname "$(realpath "$0")")/CopyCompany.sh" "$demo" x.db || exit 1
out=$("$kvzbin" --db x.db --date 31/12/2026 open KvzNet.KvzMod.KvzBatch.ImportaSaldi \
  --set "Importazione saldi fino al mese:=12" --set "anno:=2026" --run 2>&1 </dev/null)
shown=$(grep -c "non risulta associato ad un conto patrimoniale" <<<"$out")
counted=$(grep -cE "$re" <<<"$out")
[[ $shown == 3 && $counted == 1 ]] ||
  { echo "FAIL: the import shows $shown accounts not linked and $counted lines counting the rest, not 3 and 1"; fail=1; }
((fail)) && exit 1
echo "warnings: counted over the step"
