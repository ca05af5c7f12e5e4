#!/usr/bin/env bash
# The cost drivers through kvz on copies of the demo job's company, whose driver AFFITTO shares a
# rent of 1,000 a month over REPA and REPB (measures 100 and 300): increments of each cost line,
# an increment typed before a driver's first save, another company's target (a file beside the
# company, or a database of the same server), a month's floor areas deleted, a driver measured by
# another's shares, a run over part of the year and a cost shared to nobody. After each, kvz_check
# finds every company clean, and the targets' shares add up month by month to the drivers' costs.
# Usage: DemoCopies.sh KVZ KVZ_CHECK DEMO WORKDIR CASE
# DEMO: the demo job's file, or pg:DATABASE:DIR (see app/DemoCopySteps.sh).
set -uo pipefail
here=$(realpath "$(dirname "$0")/../../../app")
kvzbin=$(realpath "$1") checkbin=$(realpath "$2") demo=$3 work=$4 which=$5
docs=KvzNet.KvzMod.KvzDocuments appl=KvzNet.KvzDrivers.KvzAppl righe="Righe riclassificazioni"
dm=KvzDriversModelli dc=KvzDriversCosti di=KvzDriversIncrementi mq=KvzMetriQuadriMesi
# shellcheck source=../../../app/DemoCopySteps.sh
source "$here/DemoCopySteps.sh"
demo_company "kvz_drivers_copies_${which}_$$"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
case=$which

run() {
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set "RCL_PBASE_DAL_MESE=${1:-1}" \
    --set "RCL_PBASE_MESE=${2:-12}" --set RCL_PBASE_TUTTI_MOD=Si --set CALCOLA_DRIVERS=Si --run
}
# The company is clean: every rule, the drivers' included (over the months of the last run).
clean() {
  local db=${1:-$company} out2
  out2=$("$checkbin" "$db" --year 2026 --results all --drivers ${2:+--months "$2"} 2>&1) ||
    { out=$out2; fail "kvz_check found faults in $db"; }
}
# CODE's share in MODEL month by month (data kind 0), as "m:value" to the cent.
shares() {
  q "SELECT Mese || ':' || CAST(ROUND(Valore * 100) AS BIGINT) FROM Kvz_Riclassificato WHERE Esercizio = 2026
    AND ModelloRiclassific = '$1' AND CodRiclassificato = '$2' AND TipoDatoPianoBase % 65536 = 0 ${3:+AND Mese IN ($3)}
    ORDER BY Mese" | tr '\n' ' ' | sed 's/ $//'
}
expect_shares() { local got; got=$(shares "$1" "$2" "$3"); [[ $got == "$4" ]] || fail "$2 of $1: $got, expected $4"; }
# Every month of the year, CODE of REPA and REPB add up to COST (in cents).
adds_up() {
  local got
  got=$(q "SELECT COUNT(*) FROM (SELECT Mese FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND CodRiclassificato = '$1'
    AND ModelloRiclassific IN ('REPA', 'REPB') AND TipoDatoPianoBase % 65536 = 0 GROUP BY Mese
    HAVING ABS(SUM(Valore) * 100 - $2) > 1) x")
  [[ $got == 0 ]] || fail "$1 does not add up to $2 cents in $got months"
}
# A drivers row CODE in both targets.
drivers_row() {
  local m
  for m in REPA REPB; do
    try open $docs.DModelliRiclassific --find --set ModelloRiclassific=$m --save --edit --add-row "$righe" \
      "--cell=$righe:Codice=:Codice=$1" "--cell=$righe:Codice=$1:Descrizione=$2" "--cell=$righe:Codice=$1:TipoRiga=$3" --save
    expect_rc 0
  done
}

# Each line of a driver is shared by its own increments.
case_increments() {
  fresh
  drivers_row RIB2 "Pulizie ribaltate" Drivers
  try open $appl.KvzDrivers --find --set Modello=AFFITTO --save --edit --add-row $dc "--cell=$dc:2:CodRiclassificCosto=PUL" \
    "--cell=$dc:2:Descrizione=Pulizie" "--cell=$dc:2:Formula=600" "--cell=$dc:2:CodRiclRibaldamento=RIB2" \
    --add-row $di "--cell=$di:1:ModelloRiclassificInter=REPA" "--cell=$di:1:CodRiclassificCosto=AFF" "--cell=$di:1:Aprile=100" --save
  expect_rc 0
  run
  said "Riclassificazione terminata."
  expect_shares REPA RIB 3,4 "3:25000 4:40000"
  expect_shares REPA RIB2 3,4 "3:15000 4:15000"
  adds_up RIB 100000
  adds_up RIB2 60000
  clean
  # A decrease on PUL leaves AFF's own increase.
  try open $appl.KvzDrivers --find --set Modello=AFFITTO --save --edit --add-row $di "--cell=$di:2:ModelloRiclassificInter=REPA" \
    "--cell=$di:2:CodRiclassificCosto=PUL" "--cell=$di:2:Aprile=-50" --save
  expect_rc 0
  run
  expect_shares REPA RIB 4 "4:40000"
  expect_shares REPA RIB2 4 "4:8571"
  adds_up RIB 100000
  adds_up RIB2 60000
  clean
}

# An increment typed on a new driver before its first save counts.
case_new_increment() {
  fresh
  drivers_row RIB2 "Servizi ribaltati" Drivers
  try open $appl.KvzDrivers --new --set Modello=SRV "--set=Descrizione=Servizi" "--set=Codice drivers=MQ" \
    --add-row $dm "--cell=$dm:1:ModelloRiclassific=REPA" --add-row $dm "--cell=$dm:2:ModelloRiclassific=REPB" \
    --add-row $dc "--cell=$dc:1:CodRiclassificCosto=SER" "--cell=$dc:1:Formula=1000" "--cell=$dc:1:CodRiclRibaldamento=RIB2" \
    --add-row $di "--cell=$di:1:ModelloRiclassificInter=REPA" "--cell=$di:1:CodRiclassificCosto=SER" "--cell=$di:1:Gennaio=200" --save
  expect_rc 0
  stored "SELECT Ditta FROM KvzDriversIncrementi WHERE ModelloDrivers = 'SRV'" "."
  run
  expect_shares REPA RIB2 1,2 "1:50000 2:25000"
  adds_up RIB2 100000
  # One stored before, under an empty company, is read too.
  q "UPDATE KvzDriversIncrementi SET Ditta = '', IncrFebbraio = 200 WHERE ModelloDrivers = 'SRV'" >/dev/null
  run
  expect_shares REPA RIB2 1,2 "1:50000 2:50000"
  clean
}

# Another company's target keeps that company's own drivers' shares, through runs of both
# companies and the driver's delete.
case_other_company() {
  fresh
  local other
  if [[ $demo_kind == pg ]]; then
    other_db=${copy}_az03
    sql "$server/postgres" "DROP DATABASE IF EXISTS $other_db WITH (FORCE)" >/dev/null
    sql "$server/postgres" "CREATE DATABASE $other_db TEMPLATE $template" >/dev/null
    trap 'sql "$server/postgres" "DROP DATABASE IF EXISTS $copy WITH (FORCE)" >/dev/null 2>&1;
      sql "$server/postgres" "DROP DATABASE IF EXISTS $other_db WITH (FORCE)" >/dev/null 2>&1 || true' EXIT
    local hostport=${server#*@}
    q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, Server, DataSource, UserID) VALUES ('AZ03', 'Altra azienda',
      '${hostport/:/,}', '$other_db', '${server_user}')" >/dev/null
    other=$server/$other_db
    other_q() { sql "$other" "$1"; }
  else
    "$here/CopyCompany.sh" x.db az03.db || exit 1
    q "INSERT INTO Kvz_Aziende (Azienda, Descrizione, DataSource) VALUES ('AZ03', 'Altra azienda', 'az03')" >/dev/null
    other=az03.db
    other_q() { sqlite3 -separator ' ' az03.db "$1"; }
  fi
  rib_az03() {
    other_q "SELECT CAST(ROUND(SUM(Valore) * 100) AS BIGINT) FROM Kvz_Riclassificato WHERE Esercizio = 2026
      AND ModelloRiclassific = 'REPB' AND CodRiclassificato = 'RIB' AND TipoDatoPianoBase % 65536 = 0"
  }
  try open $appl.KvzDrivers --new --set Modello=EXT "--set=Descrizione=Servizi alla consociata" "--set=Codice drivers=MQ" \
    --add-row $dm "--cell=$dm:1:Ditta=AZ03" "--cell=$dm:1:ModelloRiclassific=REPB" --add-row $dc \
    "--cell=$dc:1:CodRiclassificCosto=SRV" "--cell=$dc:1:Formula=1000" "--cell=$dc:1:CodRiclRibaldamento=RIB" --save
  expect_rc 0
  local step
  for step in here there here; do
    if [[ $step == here ]]; then run; else out=$("$kvzbin" --db "$other" --date 31/12/2026 open $docs.DRiclassificPianoBase \
      --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 --set RCL_PBASE_TUTTI_MOD=Si \
      --set CALCOLA_DRIVERS=Si --run </dev/null 2>&1); fi
    grep -q "Riclassificazione terminata\." <<<"$out" || fail "the run $step did not end well"
    # AZ03's own 9,000 and EXT's 12,000.
    [[ $(rib_az03) == 2100000 ]] || fail "after the run $step AZ03's REPB RIB is $(rib_az03), expected 2100000"
    adds_up RIB 100000
    clean
    clean "$other"
  done
  try open $appl.KvzDrivers --find --set Modello=EXT --save --answer azzerare=si --delete
  expect_rc 0
  [[ $(rib_az03) == 900000 ]] || fail "after the delete AZ03's REPB RIB is $(rib_az03), expected 900000"
  echo "AZ03 ($other): REPB's RIB of the year $(rib_az03) cents after EXT's delete"
  clean
  clean "$other"
}

# Floor areas for March and April only: the rent of the other months is said to be shared to
# nobody; March's areas deleted (asked) take their figures back.
case_floor_areas() {
  fresh
  drivers_row MQE "Metri quadri del magazzino" "Procedura esterna"
  try open $appl.KvzDrivers --find --set Modello=AFFITTO --save --edit "--set=Codice drivers=MQE" --save
  expect_rc 0
  local m
  for m in 3 4; do
    try open $appl.KvzMetriQuadri --new --set Magazzino=MAG1 --set Mese=$m "--set=Codice drivers=MQE" \
      "--set=Totale metri quadri=1000" "--cell=$mq:ModelloRiclassific=REPA:MetriQuadri=800" \
      "--cell=$mq:ModelloRiclassific=REPB:MetriQuadri=200" --save
    expect_rc 0
  done
  run
  expect_shares REPA RIB 2,3,4 "2:0 3:80000 4:80000"
  said "Driver AFFITTO, costo AFF, mese 1: le misure dei modelli sommano a 0; 1000.00 non ripartiti."
  clean
  try open $appl.KvzMetriQuadri --find --set Magazzino=MAG1 --set Mese=3 --save --delete
  [[ $rc != 0 ]] || fail "deleted without an answer"
  stored "SELECT COUNT(*) FROM KvzMetriQuadriTesta WHERE Mese = 3" 1
  try open $appl.KvzMetriQuadri --find --set Magazzino=MAG1 --set Mese=3 --save --answer azzerare=si --delete
  expect_rc 0
  said "e azzerare i valori MQE che hanno scritto nei modelli REPA, REPB?"
  expect_shares REPA MQE 3 "3:0"
  # The drivers' measures are the last run's until the next one.
  out=$("$checkbin" "$company" --year 2026 2>&1) || fail "kvz_check found faults"
  run
  expect_shares REPA RIB 3,4 "3:0 4:80000"
  said "Driver AFFITTO, costo AFF, mese 3: le misure dei modelli sommano a 0; 1000.00 non ripartiti."
  clean
  # A second warehouse whose months write the same code into the same models: they share one
  # result, which holds the area saved last.
  try open $appl.KvzDriversMagazzini --new --set Codice=MAG2 "--set=Descrizione=Magazzino due" --save
  expect_rc 0
  try open $appl.KvzDrivers --new --set=Anno=2026 --set Modello=DMAG2 "--set=Descrizione=Driver MAG2" \
    "--set=Codice drivers=MQE" "--set=Tipo calcolo=Mese per mese" "--set=Codice magazzino=MAG2" \
    --add-row $dm --cell=$dm:1:EsercizioRiclassific=2026 --cell=$dm:1:ModelloRiclassific=REPA \
    --add-row $dm --cell=$dm:2:EsercizioRiclassific=2026 --cell=$dm:2:ModelloRiclassific=REPB --save
  expect_rc 0
  try open $appl.KvzMetriQuadri --new --set Magazzino=MAG2 --set Mese=4 "--set=Totale metri quadri=400" \
    "--cell=$mq:ModelloRiclassific=REPA:MetriQuadri=100" "--cell=$mq:ModelloRiclassific=REPB:MetriQuadri=300" --save
  expect_rc 0
  expect_shares REPA MQE 4 "4:10000"
  out=$("$checkbin" "$company" --year 2026 2>&1) || fail "kvz_check found faults with two warehouses on MQE"
  try open $appl.KvzMetriQuadri --find --set Magazzino=MAG1 --set Mese=4 --save --edit --save
  expect_rc 0
  expect_shares REPA MQE 4 "4:80000"
  out=$("$checkbin" "$company" --year 2026 2>&1) || fail "kvz_check found faults after MAG1's month saved again"
}

# A driver measured by AFFITTO's shares runs after it, whatever its name; two drivers measured by
# each other's shares are refused by name.
case_order() {
  fresh
  drivers_row RIB2 "Amministrazione ribaltata" Drivers
  try open $appl.KvzDrivers --new --set Modello=ADM "--set=Descrizione=Amministrazione" "--set=Codice drivers=RIB" \
    --add-row $dm "--cell=$dm:1:ModelloRiclassific=REPA" --add-row $dm "--cell=$dm:2:ModelloRiclassific=REPB" \
    --add-row $dc "--cell=$dc:1:CodRiclassificCosto=ADM" "--cell=$dc:1:Formula=500" "--cell=$dc:1:CodRiclRibaldamento=RIB2" --save
  expect_rc 0
  run
  said "Riclassificazione terminata."
  expect_shares REPA RIB2 1,12 "1:12500 12:12500"
  adds_up RIB2 50000
  clean
  try open $appl.KvzDrivers --find --set Modello=AFFITTO --save --edit "--set=Codice drivers=RIB2" --save
  expect_rc 0
  run
  expect_rc 1
  said "i drivers ADM, AFFITTO si misurano l'uno con le quote dell'altro"
  expect_shares REPA RIB2 1 "1:12500"
}

# A run over April to June keeps the measures of the other months.
case_partial() {
  fresh
  run 4 6
  said "Riclassificazione terminata."
  stored "SELECT CAST(ValOrigGennaio AS BIGINT) || ' ' || CAST(ValOrigDicembre AS BIGINT) || ' ' || CAST(ValOrigMaggio AS BIGINT)
    FROM KvzDriversModelli WHERE ModelloRiclassific = 'REPA'" "100 100 100"
  clean "$company" 4-6
}

# A run that measures nothing (CE alone under "Valore assestato": the targets have no results of
# that kind) shares nothing, and the percentages say so: 0, not what the demo's run left.
case_nothing_measured() {
  fresh
  try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
    --set RCL_PBASE_SEL_PER_CODICE=Si --set RCL_PBASE_TUTTI_MOD=No --set RCL_PBASE_MODELLO=CE --set RCL_PBASE_MODELLO_A=CE \
    --set CALCOLA_DRIVERS=Si "--set=RCL_PBASE_TIPO_DATO=Valore assestato" --run
  stored "SELECT COUNT(*) FROM $dm WHERE Esercizio = 2026 AND ModelloDrivers = 'AFFITTO' AND ValGennaio = 0 AND ValDicembre = 0" 2
  stored "SELECT COUNT(*) FROM $dm WHERE Esercizio = 2026 AND ModelloDrivers = 'AFFITTO' AND (PercGennaio <> 0 OR PercGiugno <> 0
    OR PercDicembre <> 0)" 0
  local out2
  out2=$("$checkbin" "$company" --year 2026 --results CE --data-kind 3 --drivers 2>&1) || { out=$out2; fail "kvz_check found faults"; }
}

# A measuring row that reads the driver's own shares (RIB, through a result symbol): the save
# refuses it by name, and a run meeting one stored before fails the driver, shares as they were.
case_measure_reads() {
  fresh
  local m
  for m in REPA REPB; do
    q "CREATE TEMP TABLE a AS SELECT * FROM Kvz_AnagSimboli WHERE ModelloRiclassific = 'SIN' AND NomeSimbolo = 'OTOT0';
      UPDATE a SET ModelloRiclassific = '$m', NomeSimbolo = 'VRIB'; INSERT INTO Kvz_AnagSimboli SELECT * FROM a;
      CREATE TEMP TABLE o AS SELECT * FROM Kvz_SimboliOutputRiclassif WHERE ModelloRiclassific = 'SIN' AND NomeSimbolo = 'OTOT0';
      UPDATE o SET ModelloRiclassific = '$m', NomeSimbolo = 'VRIB', ValoreModello = '', ValoreCodice = 'RIB', ValoreCodiceA = 'RIB';
      INSERT INTO Kvz_SimboliOutputRiclassif SELECT * FROM o" >/dev/null
    try open $docs.DModelliRiclassific --find --set ModelloRiclassific=$m --save --edit --add-row "$righe" \
      "--cell=$righe:Codice=:Codice=MR" "--cell=$righe:Codice=MR:Descrizione=Misura con l'affitto" \
      "--cell=$righe:Codice=MR:Formula=_VRIB+100" --save
    expect_rc 0
  done
  try open $appl.KvzDrivers --find --set Modello=AFFITTO --save --edit "--set=Codice drivers=MR" --save
  [[ $rc != 0 ]] || fail "the save took a measuring row that reads the driver's shares"
  said "la riga MR del modello REPA, che misura il driver, legge il codice RIB che i drivers vi scrivono dopo averla letta"
  q "UPDATE KvzDriversTesta SET RiclassificazioneDrivers = 'MR' WHERE ModelloDrivers = 'AFFITTO'" >/dev/null
  run
  expect_rc 1
  said "Driver AFFITTO: la riga MR del modello REPA, che misura il driver, legge il codice RIB"
  expect_shares REPA RIB 1,12 "1:25000 12:25000"
}

demo_kind=file
[[ $company != x.db ]] && demo_kind=pg
if [[ $demo_kind == pg ]]; then
  server_user=${server#*//}
  server_user=${server_user%@*}
fi
"case_$which"
((failed)) && exit 1
echo "the drivers' shares add up"
