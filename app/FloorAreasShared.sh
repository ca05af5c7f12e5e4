#!/usr/bin/env bash
# The floor areas of a warehouse that two cost drivers measure by, through kvz on a copy of the
# demo job's company: the demo's rent driver (REPA and REPB) and a second one over REPA name the
# same warehouse. A new month lists each target once, saves, and writes each area once into its
# model's results; the checker finds the company clean.
# Usage: FloorAreasShared.sh KVZ KVZ_CHECK DEMO WORKDIR
# DEMO: the demo job's file, or pg:DATABASE:DIR, the database the demo job left on the test run's
# PostgreSQL server (KVZ_TEST_PG) and the job's folder, copied by the server.
set -uo pipefail
here=$(realpath "$(dirname "$0")")
kvzbin=$(realpath "$1") checkbin=$(realpath "$2") demo=$3 work=$4
docs=KvzNet.KvzMod.KvzDocuments appl=KvzNet.KvzDrivers.KvzAppl righe="Righe riclassificazioni" mq=KvzMetriQuadriMesi
# shellcheck source=DemoCopySteps.sh
source "$here/DemoCopySteps.sh"
demo_company kvz_floor_areas_$$
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings

case="the targets' rows of the warehouse's areas"
fresh
for model in REPA REPB; do
  try open $docs.DModelliRiclassific --find --set ModelloRiclassific=$model --save --edit --add-row "$righe" \
    "--cell=$righe:Codice=:Codice=MQE" "--cell=$righe:Codice=MQE:Descrizione=Metri quadri del magazzino" \
    "--cell=$righe:Codice=MQE:TipoRiga=Procedura esterna" --save
  expect_rc 0
done
case="a second driver of the warehouse over REPA"
try open $appl.KvzDrivers --new --set Modello=PULIZIE "--set=Descrizione=Pulizie per superficie" "--set=Codice drivers=MQE" \
  "--set=Codice magazzino=MAG1" --add-row KvzDriversModelli --cell=KvzDriversModelli:1:ModelloRiclassific=REPA --save
expect_rc 0

case="March's areas of the warehouse"
try open $appl.KvzMetriQuadri --new --set Magazzino=MAG1 --set Mese=3 "--set=Codice drivers=MQE" \
  "--set=Totale metri quadri=400" "--cell=$mq:ModelloRiclassific=REPA:MetriQuadri=150" \
  "--cell=$mq:ModelloRiclassific=REPB:MetriQuadri=250" --save --show
expect_rc 0
said "$mq (2 rows"
said "--save: done"
stored "SELECT ModelloRiclassific, CAST(ROUND(MetriQuadri) AS BIGINT) FROM KvzMetriQuadriMesi WHERE Esercizio = 2026
  AND CodMagazzino = 'MAG1' AND Mese = 3 ORDER BY ModelloRiclassific" "REPA 150
REPB 250"
stored "SELECT ModelloRiclassific, CAST(ROUND(Valore) AS BIGINT) FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND Mese = 3
  AND CodRiclassificato = 'MQE' AND TipoDatoPianoBase % 65536 = 0 ORDER BY ModelloRiclassific" "REPA 150
REPB 250"
out=$("$checkbin" "$company" --year 2026 2>&1) || fail "kvz_check found faults"

((failed)) && exit 1
echo "each target listed once"
