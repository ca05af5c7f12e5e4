#!/usr/bin/env bash
# A company in a folder the user cannot write, on a copy of the demo job's company: its tables,
# a print (into a folder the user may write) and the results viewer work; a save and a run are
# refused in words; the file is left as it was, with no journal beside it. Run as root, the
# commands run as the user nobody (root writes anywhere).
# Usage: ReadOnlyFolder.sh KVZ DEMO_DB WORKDIR
set -uo pipefail
kvzbin=$(realpath "$1") demo=$(realpath "$2") work=$3 here=$(dirname "$(realpath "$0")")
rm -rf "$work" && mkdir -p "$work/ro" "$work/out" "$work/settings" && cd "$work" || exit 1
"$here/CopyCompany.sh" "$demo" ro/x.db || exit 1
chmod 755 "$work" && chmod 777 out settings && chmod 444 ro/x.db && chmod 555 ro
as_user=()
if ((EUID == 0)); then
  command -v setpriv >/dev/null || { echo "FAIL: setpriv (util-linux) is needed to run as nobody"; exit 1; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
before=$(md5sum <ro/x.db)
failed=0 out="" rc=0
kvz() {
  out=$("${as_user[@]}" env HOME="$work/settings" KVZ_SETTINGS_DIR="$work/settings" KVZ_LOG="$work/settings/kvz.log" \
    "$kvzbin" --db "$work/ro/x.db" --date 31/12/2026 --no "$@" 2>&1 </dev/null)
  rc=$?
}
expect() {  # NAME STATUS TEXT
  if [[ $rc != "$2" || $out != *"$3"* ]]; then
    echo "FAIL: $1: exit status $rc (expected $2), \"$3\" $([[ $out == *"$3"* ]] && echo said || echo not said)"
    sed 's/^/    /' <<<"$out" | tail -n 8
    failed=1
  fi
}

kvz tables
expect "the tables" 0 "Kvz_Riclassificato"
kvz --report-dir "$work/out" open KvzNet.KvzMod.KvzDocuments.BDStampaReportRiclassific --set Codice:=CE \
  --set "Dal mese:=1" --set "Al mese:=12" --run
expect "a print" 0 "Report written: $work/out/StampaReportRiclassific_CE_2026_01-12.pdf"
kvz open KvzNet.KvzMod.KvzDocuments.BDDeRiclassificati --find --set Esercizio=2026 --set Modello=CE --save \
  --show --rows 1
expect "the results viewer" 0 "Grid Righe modelli di riclassificazione (180 rows"
kvz open KvzNet.KvzMod.KvzDocuments.DCodBudget --new --set CodiceBudget=RO --set Descrizione=Prova --save
expect "a save" 1 "kvz: --save: the company's database is read-only here: it can be read, not changed"
kvz open KvzNet.KvzMod.KvzDocuments.DRiclassificPianoBase --set "Dal modello=CE" --set "Al modello=CE" --run
expect "a run" 1 "read-only here"

[[ $(md5sum <ro/x.db) == "$before" ]] || { echo "FAIL: the company's file changed"; failed=1; }
[[ ! -e ro/x.db-wal && ! -e ro/x.db-shm ]] || { echo "FAIL: a journal was left beside the file"; failed=1; }
chmod 755 ro
((failed)) && exit 1
echo "read, and refused to write, in a folder the user cannot write"
