#!/usr/bin/env bash
# Output a script reads, on a copy of the demo job's company: a CSV statement sent to stdout
# (--report-dir -) is one table with one header, plain by default and Excel's form on request; with
# --json stdout is one JSON document holding the report's text, a PDF there is refused in words,
# and a refused step's message is an error. Messages stay on stderr and no folder "-" is made.
# Usage: ReportToStdout.sh KVZ DEMO_DB WORKDIR
set -uo pipefail
kvzbin=$(realpath "$1") demo=$(realpath "$2") work=$3 here=$(dirname "$(realpath "$0")")
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
"$here/CopyCompany.sh" "$demo" x.db || exit 1
failed=0
fail() { echo "FAIL: $*"; sed 's/^/    /' err.txt; failed=1; }
kvz() { "$kvzbin" --db x.db --date 31/12/2026 "$@" >out.txt 2>err.txt </dev/null; }
print=(open KvzNet.KvzMod.KvzDocuments.BDStampaReportRiclassific --set Codice:=CE --set "Dal mese:=1" --set "Al mese:=12")

# The statement's rows as the database holds them: CE's codes of the year.
codes=$(sqlite3 x.db "SELECT COUNT(DISTINCT CodRiclassificato) FROM Kvz_Riclassificato WHERE Esercizio = 2026
  AND ModelloRiclassific = 'CE'")

# Plain: one header, every row as wide as it, '.' decimals, each code once in each part.
kvz --report-format csv --report-dir - "${print[@]}" --run || fail "the plain print failed"
python3 - out.txt "$codes" <<'EOF' || fail "the plain CSV on stdout is not one table"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8", newline="")))
head, body = rows[0], rows[1:]
assert head[0] == "Parte" and "Codice" in head, head
assert all(len(r) == len(head) for r in body), "rows of another width"
assert head not in body, "a second header"
code = head.index("Codice")
parts = {}
for r in body:
    parts.setdefault(r[0], []).append(r[code])
for part, codes in parts.items():
    assert len(codes) == len(set(codes)), f"a code twice in part {part}"
assert any(len([c for c in codes if c]) >= int(sys.argv[2]) for codes in parts.values()), "the statement's rows are missing"
mol = [r for r in body if r[code] == "MOL"]
assert mol and all(float(v) == float(v) for r in mol for v in r[code + 2:] if v), "a figure that is not a number"
assert any("." in v for r in mol for v in r[code + 2:]), "no '.' decimals"
EOF
[[ $(head -c 3 out.txt | od -An -tx1 | tr -d ' ') == efbbbf ]] && fail "the plain CSV opens with a byte-order mark"
grep -q $'\r' out.txt && fail "the plain CSV has CR LF lines"
grep -q "Report written: - (" err.txt || fail "stderr does not say the report went to stdout"
grep -q "Report written\|--run: done" out.txt && fail "messages on stdout"

# Excel's form on request: the mark once, ';', decimal comma, CR LF, still one header.
kvz --report-format csv --report-dir - --csv-form excel "${print[@]}" --run || fail "the excel print failed"
[[ $(head -c 3 out.txt | od -An -tx1 | tr -d ' ') == efbbbf ]] || fail "the excel CSV does not open with the mark"
(($(grep -c $'\xEF\xBB\xBF' out.txt) == 1)) || fail "more than one byte-order mark"
(($(grep -c 'Parte;Codice;' out.txt) == 1)) || fail "the excel CSV has not one header"
grep -q $'^[^;]*;MOL;[^\r]*[0-9],[0-9][0-9][;\r]' out.txt || fail "no decimal comma in the excel CSV"
kvz --csv-form sideways tables && fail "an unknown --csv-form was taken"

# --json: stdout is one JSON document, the CSV's text inside it.
kvz --report-format csv --report-dir - "${print[@]}" --run --json || fail "the print with --json failed"
python3 - out.txt <<'EOF' || fail "stdout under --json is not one JSON document with the report's text"
import csv, io, json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
(report,) = doc["reports"]
assert report["name"].endswith(".csv"), report["name"]
rows = list(csv.reader(io.StringIO(report["text"])))
assert rows[0][0] == "Parte" and len(rows) > 10, rows[:2]
EOF
kvz --report-dir - "${print[@]}" --run --json
rc=$?
((rc == 2)) || fail "--json with a PDF to stdout: exit status $rc, not 2"
grep -q "needs --report-format csv" err.txt || fail "--json with a PDF to stdout is not refused in words"
[[ -s out.txt ]] && fail "a refused command line wrote on stdout"

# A refused step under --json (the demo has a model CE): its message is an error, and stdout is
# still one document.
kvz open KvzNet.KvzMod.KvzDocuments.DModelliRiclassific --new --set ModelloRiclassific=CE --save --json
rc=$?
((rc == 1)) || fail "a refused save: exit status $rc, not 1"
python3 - out.txt <<'EOF' || fail "the refusal is not an error in the JSON document"
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
assert doc["error"]["step"].startswith("--set"), doc.get("error")
said = [m for m in doc["messages"] if m["kind"] == "error"]
assert said and all(m["kind"] != "warning" for m in doc["messages"] if m["text"] in doc["error"]["message"]), doc["messages"]
EOF
# The cost centres' statement in XLSX: on the sheet of every month a column names each row's
# member (a centre, or CDC for the sum), and the member titles and each centre's EBITDA are bold.
kvz --report-format xlsx --report-dir xlsx open KvzNet.KvzMod.KvzDocuments.BDStampaReportRiclassific \
  --set Raggruppamento=Si --set Codice:=CDC "--set=Al mese:=12" --run || fail "the grouping's XLSX failed"
python3 - xlsx/StampaReportRiclassific_CDC_2026_01-12.xlsx <<'EOF' || fail "the grouping's XLSX does not set off its members"
import re, sys, zipfile
book = zipfile.ZipFile(sys.argv[1])
styles = book.read("xl/styles.xml").decode()
fonts = re.findall(r"<font>(.*?)</font>", re.search(r"<fonts[^>]*>(.*?)</fonts>", styles).group(1))
xfs = re.findall(r"<xf [^>]*?fontId=\"([0-9]+)\"", re.search(r"<cellXfs[^>]*>(.*?)</cellXfs>", styles).group(1))
bold = ["<b/>" in fonts[int(f)] for f in xfs]
strings = [re.sub(r"<[^>]+>", "", s) for s in re.findall(r"<si>(.*?)</si>", book.read("xl/sharedStrings.xml").decode())]
sheet = book.read("xl/worksheets/sheet4.xml").decode()
rows, headed = {}, False
for body in re.findall(r"<row [^>]*>(.*?)</row>", sheet):
    cells = {}
    for ref, style, kind, value in re.findall(r'<c r="([A-Z]+)[0-9]+"(?: s="([0-9]+)")?(?: t="(s)")?>(?:<v>([^<]*)</v>)?</c>', body):
        cells[ref] = (strings[int(value)] if kind and value else value, bold[int(style or 0)])
    if "A" in cells and "B" in cells:
        headed = headed or (cells["A"][0], cells["B"][0]) == ("Membro", "Codice")
        if headed:
            rows[(cells["A"][0], cells["B"][0])] = cells
assert rows, "no column Membro"
members = {m for m, c in rows if m not in ("Membro", "CDC")}
assert members, "no member"
for m in members:
    assert rows[(m, m)]["C"][1], f"the title of {m} is not bold"
    assert rows[(m, "MOL")]["D"][1], f"the EBITDA of {m} is not bold"
    assert not rows[(m, "QA")]["D"][1], f"the headcount of {m} is bold"
EOF
[[ ! -e - ]] || fail "a folder named - was made"
((failed)) && exit 1
echo "the report went to stdout"
