#!/usr/bin/env bash
# A report to stdout (--report-dir -) on a copy of the demo job's company: the CSV's parts one after
# the other on stdout, one byte-order mark at the start, the messages on stderr, no folder "-".
# Usage: ReportToStdout.sh KVZ DEMO_DB WORKDIR
set -uo pipefail
kvzbin=$(realpath "$1") demo=$(realpath "$2") work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
"$(dirname "$(realpath "$0")")/CopyCompany.sh" "$demo" x.db || exit 1
"$kvzbin" --db x.db --date 31/12/2026 --report-dir - --report-format csv open \
  KvzNet.KvzMod.KvzDocuments.BDStampaReportRiclassific --set Codice:=SP --set "Dal mese:=1" --set "Al mese:=12" \
  --run >out.csv 2>err.txt </dev/null || { cat err.txt; echo "FAIL: the print failed"; exit 1; }
fail() { echo "FAIL: $*"; cat err.txt; exit 1; }
[[ $(head -c 3 out.csv | od -An -tx1 | tr -d ' ') == efbbbf ]] || fail "stdout does not open with the CSV's mark"
(($(grep -c $'\xEF\xBB\xBF' out.csv) == 1)) || fail "more than one byte-order mark on stdout"
(($(grep -c "^IM;Immobilizzazioni nette;" out.csv) > 1)) || fail "the parts of the report are not all on stdout"
grep -q "Report written: - (" err.txt || fail "stderr does not say the report went to stdout"
grep -q "Report written\|--run: done" out.csv && fail "messages on stdout"
[[ ! -e - ]] || fail "a folder named - was made"
echo "the report went to stdout"
