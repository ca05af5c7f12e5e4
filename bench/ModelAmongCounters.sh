#!/usr/bin/env bash
# A 200-row model (each row reading the one before) saved by a kvz process on the demo company
# and on a copy of it holding 9,000 more usage-counter details (other models' uses of 3,000
# codes, with their general counters), in turn, ROUNDS times: the medians of the wall and CPU
# times of each and their ratio. The save's work is the same on both companies: what the ratio
# shows is what the save spends on the year's other counters.
#   bench/ModelAmongCounters.sh KVZ DEMO_DB [ROUNDS]     (DEMO_DB: the demo job's company, scale 1)
set -euo pipefail
kvz=$(realpath "$1") demo=$(realpath "$2") rounds=${3:-9}
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$here/../app/CopyCompany.sh" "$demo" demo.db
"$here/../app/CopyCompany.sh" "$demo" counters.db
sqlite3 counters.db "
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000)
  INSERT INTO Kvz_ContatoriDettaglio (Esercizio, TipoCodice, Codice, ModelloRiclassific, TipoCodCheUtilizza,
    CodiceCheUtilizza, FormulaCheUtilizza, ContatoreUtilizzi)
  SELECT 2026, 3, printf('Z%04d', i % 3000), printf('ALTRO%02d', i / 100), 3, printf('U%d', i % 7), 0, 1 FROM n;
  INSERT INTO Kvz_ContatoriCodici (Esercizio, TipoCodice, Codice, ContatoreUtilizzi)
  SELECT Esercizio, TipoCodice, Codice, SUM(ContatoreUtilizzi) FROM Kvz_ContatoriDettaglio
  WHERE Codice LIKE 'Z%' GROUP BY 1, 2, 3
  ON CONFLICT (Esercizio, TipoCodice, Codice) DO UPDATE SET ContatoreUtilizzi = excluded.ContatoreUtilizzi"
r="Righe riclassificazioni"
args=(--date 31/12/2026 open KvzNet.KvzMod.KvzDocuments.DModelliRiclassific --new --set ModelloRiclassific=M200
  --set Descrizione=Duecento)
for i in $(seq 1 200); do
  f=1
  ((i > 1)) && f=$(printf '_RR%03d+1' $((i - 1)))
  args+=(--add-row "$r" "--cell=$r:$i:Codice=$(printf 'R%03d' "$i")" "--cell=$r:$i:Descrizione=Riga $i" "--cell=$r:$i:Formula=$f")
done
args+=(--save)
export KVZ_SETTINGS_DIR=$work/settings
for ((n = 0; n < rounds; n++)); do
  for c in demo counters; do
    "$here/../app/CopyCompany.sh" $c.db t.db
    /usr/bin/time -a -o $c.times -f "%e %U %S" "$kvz" --db t.db "${args[@]}" >t.out 2>&1 ||
      { echo "the save failed on $c.db:" >&2; tail -n 5 t.out >&2; exit 1; }
  done
done
declare -A wall cpu
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for c in demo counters; do
  wall[$c]=$(awk '{ print $1 }' $c.times | median)
  cpu[$c]=$(awk '{ print $2 + $3 }' $c.times | median)
done
printf 'the 200-row model saved, medians of %d: demo company %.3f s wall (CPU %.3f s); with 9,000 more counters %.3f s (CPU %.3f s)\n' \
  "$rounds" "${wall[demo]}" "${cpu[demo]}" "${wall[counters]}" "${cpu[counters]}"
awk -v a="${wall[demo]}" -v b="${wall[counters]}" -v c="${cpu[demo]}" -v d="${cpu[counters]}" \
  'BEGIN { printf "among 9,000 counters / demo company: wall %.2fx, CPU %.2fx\n", b / a, (c > 0 ? d / c : 0) }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
