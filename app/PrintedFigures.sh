#!/usr/bin/env bash
# What the prints show against what is stored, on a copy of the demo job's company: the statement,
# the side-by-side print, the comparison and a row's explosion over value columns (the main one,
# a further formula, column 9 and a budget), month ranges and both CSV and XLSX, each checked cell
# by cell by kvz_printcheck (the walks' print check) and a few cells against SQL here. Then faults
# planted in printed figures (a rule a print once had) are each named by the check.
# Usage: PrintedFigures.sh KVZ KVZ_PRINTCHECK DEMO WORKDIR
# DEMO: the demo job's file, or pg:DATABASE:DIR, the database the demo job left on the test run's
# PostgreSQL server (KVZ_TEST_PG) and the job's folder, copied by the server.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
kvzbin=$(realpath "$1") check=$(realpath "$2") demo=$3 work=$4
case=setup
# shellcheck source=DemoCopySteps.sh
source "$here/DemoCopySteps.sh"
demo_company kvz_printed_figures_$$
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
docs=KvzNet.KvzMod.KvzDocuments
fresh
for t in unzip python3; do command -v $t >/dev/null || { echo "FAIL: $t is needed (tools/install-deps installs it)"; exit 1; }; done

n=0
# Prints with kvz (the last arguments), keeping its output in print-N.txt: $printed names it.
print() { # FORMAT ARGS...
  local format=$1
  shift
  n=$((n + 1))
  printed=$work/print-$n.txt
  out=$(kvz --report-dir "$work/r$n" --report-format "$format" "$@" 2>&1)
  rc=$?
  printf '%s\n' "$out" >"$printed"
  [[ $rc == 0 ]] || fail "the print exited $rc"
}
# The check of the last print must pass.
checked() { # CHECK ARGS...
  local said
  said=$("$check" --db "$company" --output "$printed" --year 2026 "$@" 2>&1) || fail "the print check: $said"
}
# The last file the print wrote with that ending.
written() { grep -a "^Report written: .*$1\$" "$printed" | tail -n 1 | sed 's/^Report written: //'; }
# A cell of a CSV line whose first cell is CODE, as a number with a point.
cell() { # FILE CODE INDEX (1-based)
  awk -F';' -v c="$2" -v i="$3" '{ sub(/\r$/, "") } $1 == c { v = $i; gsub(/\./, "", v); sub(/,/, ".", v); print v; exit }' "$1"
}
same() { # GOT EXPECTED WHAT
  awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(a != "" && d < 0.006 && d > -0.006) }' || fail "$3: printed $1, stored $2"
}
money() { q "SELECT CAST(ROUND(($1) * 100) AS BIGINT)" | awk '{ printf "%.2f", $1 / 100 }'; }
# The statement's arguments, in $a.
statement() { # MODEL FROM TO COLUMN
  a=(open $docs.BDStampaReportRiclassific --set "Codice:=$1" --set "Dal mese:=$2" --set "Al mese:=$3"
    "--set=Colonna/Budget da stampare (0..10,A/B/C):=$4" --run)
}

case="statement"
for f in csv xlsx; do
  for col in 0 1 9 A; do
    for range in "4 6" "1 3" "1 12"; do
      read -r from to <<<"$range"
      statement CE "$from" "$to" "$col"
      print $f "${a[@]}"
      checked --model CE --from "$from" --to "$to" --column "$col"
    done
  done
  statement SP 2 5 0
  print $f "${a[@]}"
  checked --model SP --from 2 --to 5
done
case="grouping print"
# The grouping, then each member under its title, each block its own figures.
for f in csv xlsx; do
  for col in 0 9; do
    a=(open $docs.BDStampaReportRiclassific --set Raggruppamento:=Si --set Codice:=CDC --set "Dal mese:=2" --set "Al mese:=5"
      "--set=Colonna/Budget da stampare (0..10,A/B/C):=$col" --run)
    print $f "${a[@]}"
    checked --model CDC --from 2 --to 5 --column $col
  done
done
case="statement"
# Column 9 over April to June is June's running total; months 1-3 print no April.
statement CE 4 6 9
print csv "${a[@]}"
file=$(written .csv)
same "$(cell "$file" VP 6)" "$(money "SELECT Valore9 FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'
  AND CodRiclassificato = 'VP' AND Mese = 6")" "VP column 9 April-June"
statement CE 1 3 0
print csv "${a[@]}"
grep -aq "Aprile" "$(written _1.csv)" && fail "a statement of months 1-3 prints April"

case="side-by-side print"
for col in 0 9; do
  print csv open $docs.BDStampaRiclassificato --set "Colonna=$col" --set "Dal mese=4" --set "Al mese=6" --press "Carica modelli" \
    --cell="Modelli stampa riclassificato:Modello=CE:Sel=Si" --cell="Modelli stampa riclassificato:Modello=CEC:Sel=Si" \
    --run --press "Seleziona tutti" --show --rows all --press Stampa
  checked --model CE --from 4 --to 6 --column $col
done
# Codes past the 35th: the print reads them in further blocks, each given the model again.
models=()
for m in CDCCOM CE MAN REPA REPB SIN SP; do models+=("--cell=Modelli stampa riclassificato:Modello=$m:Sel=Si"); done
print csv open $docs.BDStampaRiclassificato --set "Dal mese=4" --set "Al mese=6" --press "Carica modelli" "${models[@]}" \
  --run --press "Seleziona tutti" --show --rows all --press Stampa
file=$(written .csv)
[[ $(awk -F';' '$3 + 0 > 35' "$file" | wc -l) -gt 0 ]] || fail "the print has no code past the 35th"
checked --model CE --from 4 --to 6

case="comparison"
compare() { a=(open $docs.BDComparazioneRiclassific "$@" --run); }
for f in csv xlsx; do
  # The main column against column 9 over January-June: equal figures, no difference.
  compare --set COMPARA_MODELLO_1=CE --set COMPARA_MESE_A_1=6 --set COMPARA_MODELLO_2=CE --set COMPARA_MESE_A_2=6 \
    --set COMPARA_VALORE_COLONNA_2=Si --set COMPARA_VALORE_NR_COLONNA_2=9
  print $f "${a[@]}"
  checked --model CE --from 1 --to 6
  # Balances projected: the projection is the balance itself.
  compare --set COMPARA_MODELLO_1=SP --set COMPARA_MESE_A_1=3 --set COMPARA_PROIEZI_MESI1=3 --set COMPARA_MODELLO_2=SP \
    --set COMPARA_MESE_A_2=6
  print $f "${a[@]}"
  checked --model SP --from 1 --to 3
  # The main column against budget A.
  compare --set COMPARA_MODELLO_1=CE --set COMPARA_MESE_A_1=6 --set COMPARA_MODELLO_2=CE --set COMPARA_MESE_A_2=6 \
    --set COMPARA_VALORE_BUDGET_2=Si
  print $f "${a[@]}"
  checked --model CE --from 1 --to 6
  # Flows projected, against the budget's column 1 of the year.
  compare --set COMPARA_MODELLO_1=CE --set COMPARA_MESE_A_1=5 --set COMPARA_PROIEZI_MESI1=5 --set COMPARA_MODELLO_2=CE \
    --set COMPARA_MESE_A_2=12 --set COMPARA_VALORE_COLONNA_2=Si --set COMPARA_VALORE_NR_COLONNA_2=1
  print $f "${a[@]}"
  checked --model CE --from 1 --to 5
  # A ratio of the second term's model alone (CE's CPA against SP) prints to its four decimals.
  compare --set COMPARA_MODELLO_1=SP --set COMPARA_MESE_A_1=2 --set COMPARA_MODELLO_2=CE --set COMPARA_MESE_A_2=11
  print $f "${a[@]}"
  checked --model SP --from 1 --to 2
done
compare --set COMPARA_MODELLO_1=CE --set COMPARA_MESE_A_1=6 --set COMPARA_MODELLO_2=CE --set COMPARA_MESE_A_2=6 \
  --set COMPARA_VALORE_COLONNA_2=Si --set COMPARA_VALORE_NR_COLONNA_2=9
print csv "${a[@]}"
file=$(written .csv)
[[ $(cell "$file" VP 5) == 0.00 ]] || fail "the main column against column 9 differs on VP: $(cell "$file" VP 5)"
compare --set COMPARA_MODELLO_1=SP --set COMPARA_MESE_A_1=3 --set COMPARA_PROIEZI_MESI1=3 --set COMPARA_MODELLO_2=SP \
  --set COMPARA_MESE_A_2=6
print csv "${a[@]}"
file=$(written .csv)
cin=$(money "SELECT Valore FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'SP' AND CodRiclassificato = 'CIN'
  AND Mese = 3")
same "$(cell "$file" CIN 3)" "$cin" "CIN of March"
same "$(cell "$file" CIN 4)" "$cin" "CIN's projection"

case="the page shows the same figures"
# Every figure of a CSV is on the PDF of the same print, as the page writes it (1.234,56; 12,50 %).
pdf_shows() { # CSV PDF
  pdftotext -layout "$2" - | python3 -c '
import sys, csv, re
page = sys.stdin.read()
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig"), delimiter=";"))
missing = []
for row in rows[1:]:
    for c in row[2:]:
        if not re.fullmatch(r"-?[0-9]+,[0-9]+", c):
            continue
        whole, dec = c.split(",")
        sign = "-" if whole.startswith("-") else ""
        digits = whole.lstrip("-")
        grouped = "{:,}".format(int(digits)).replace(",", ".")
        if sign + grouped + "," + dec not in page:
            missing.append(row[0] + " " + c)
if missing:
    sys.exit("not on the page: " + ", ".join(missing[:8]))
' "$1" || fail "the PDF $2 does not show every figure of $1"
}
if command -v pdftotext >/dev/null; then
  compare --set COMPARA_MODELLO_1=SP --set COMPARA_MESE_A_1=3 --set COMPARA_PROIEZI_MESI1=3 --set COMPARA_MODELLO_2=SP \
    --set COMPARA_MESE_A_2=6
  print csv "${a[@]}"
  csv=$(written .csv)
  print pdf "${a[@]}"
  pdf_shows "$csv" "$(written .pdf)"
  statement CE 1 3 0
  print csv "${a[@]}"
  csv=$(written _1.csv)
  print pdf "${a[@]}"
  pdf_shows "$csv" "$(written .pdf)"
fi

case="explosion"
for month in 3 12; do
  print csv --dialog "Mese:=$month" --dialog Saldo open $docs.DModelliRiclassific --find --set=Esercizio=2026 \
    --set ModelloRiclassific=CE --save --row="Righe riclassificazioni:Codice=MOL" --command Esplosione
  checked --model CE --from "$month" --to "$month" --kind 1
done
# A symbol of the months up to the calculation's ("<="): its total is its figure as the run reads
# it, January to the month, not the month its lines show.
q "UPDATE Kvz_SimboliPianoBase SET ValDaMeseConst = 0, ValDaMeseSymb = 0, TipoOpeMese = $((15012 * 65536 + 1))
  WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND NomeSimbolo = 'VENDITE'" >/dev/null
print csv --dialog "Mese:=6" --dialog Saldo open $docs.DModelliRiclassific --find --set=Esercizio=2026 \
  --set ModelloRiclassific=CE --save --row="Righe riclassificazioni:Codice=VP" --command Esplosione
checked --model CE --from 6 --to 6 --kind 1
explosion=$(written .csv)
explosion_output=$printed

case="explosion of another model's code"
# A symbol of SP reading CE's code VP: its formula names CE's symbols, exploded as CE's, valued.
copy="DROP TABLE IF EXISTS c;"
for t in Kvz_AnagSimboli Kvz_SimboliCodRiclassif; do
  copy+="CREATE TEMP TABLE c AS SELECT * FROM $t WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND NomeSimbolo = 'RVP';
    UPDATE c SET ModelloRiclassific = 'SP', NomeSimbolo = 'XVP'; INSERT INTO $t SELECT * FROM c; DROP TABLE c;"
done
q "$copy UPDATE Kvz_SimboliCodRiclassif SET ValoreModelloConst = 1, ValoreModelloSymb = 0, ValoreModello = 'CE'
  WHERE Esercizio = 2026 AND ModelloRiclassific = 'SP' AND NomeSimbolo = 'XVP';
  UPDATE Kvz_RiclassificazioneRighe SET Formula = '_XVP' WHERE Esercizio = 2026 AND ModelloRiclassific = 'SP' AND CodRiclassificato = 'UT'" >/dev/null
print csv --dialog "Mese:=6" --dialog Saldo open $docs.DModelliRiclassific --find --set=Esercizio=2026 \
  --set ModelloRiclassific=SP --save --row="Righe riclassificazioni:Codice=UT" --command Esplosione
grep -aq "non e' presente" "$printed" && fail "a symbol of CE looked up in SP"
file=$(written .csv)
vendite=$(awk -F';' '$2 == "Totale VENDITE" { print $6 }' "$file" | head -n 1)
[[ -n $vendite && $vendite != "0,00" ]] || fail "CE's VENDITE not valued under SP's XVP: $(grep -a VENDITE "$file" | head -n 3)"

case="spreadsheet formats"
# A percentage row (a quotient times 100) and a ratio row, each as it prints, in the statement's spreadsheet.
q "UPDATE Kvz_RiclassificazioneRighe SET Formula = '_RMOL/_RVP*100' WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE'
  AND CodRiclassificato = 'MOLP'" >/dev/null
q "UPDATE Kvz_Riclassificato SET Valore = Valore * 100 WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND CodRiclassificato = 'MOLP'" >/dev/null
statement CE 1 12 0
print xlsx "${a[@]}"
checked --model CE --from 1 --to 12
book=$(written .xlsx)
styles=$(unzip -p "$book" xl/styles.xml)
grep -qF 'formatCode="#,##0.0000;-#,##0.0000;0.0000"' <<<"$styles" || fail "no ratio format in $book"
grep -qF 'formatCode="#,##0.00&quot; %&quot;' <<<"$styles" || fail "no percentage format in $book"
grep -qF '0.00%' <<<"$styles" && fail "a percent format scales a figure in $book"
statement CE 1 12 0
print csv "${a[@]}"
cpa=$(cell "$(written .csv)" CPA 15)
awk -v v="$cpa" 'BEGIN { exit !(v > 1000 && v < 10000) }' || fail "CPA, a cost per head, printed $cpa"

case="adjustments said"
q "UPDATE Kvz_PianoBaseR SET ImportoRateo = 10 WHERE IDPianoBase = (SELECT MIN(IDPianoBase) FROM Kvz_PianoBaseR WHERE Esercizio = 2026)
  AND Mese = 1" >/dev/null
compare --set COMPARA_MODELLO_1=CE --set COMPARA_MESE_A_1=6 --set COMPARA_MODELLO_2=CE --set COMPARA_MESE_A_2=12
print xlsx "${a[@]}"
[[ $(grep -ac "ha assestamenti" "$printed") == 1 ]] || fail "the comparison does not say once that the year holds adjustments"
unzip -p "$(written .xlsx)" xl/sharedStrings.xml | grep -q "ha assestamenti" || fail "the comparison's heading does not say it"

case="planted faults"
# Each a printed figure by a wrong rule, written into the print's file: the check names it.
planted() { # FILE PYTHON-EXPRESSION-ON-TEXT EXPECTED-IN-THE-CHECK CHECK-ARGS...
  local file=$1 change=$2 expected=$3 said
  shift 3
  cp "$file" "$file.good"
  python3 - "$file" "$change" <<'EOF'
import sys, re
path, change = sys.argv[1], sys.argv[2]
text = open(path, encoding='utf-8-sig').read()
new = eval(change, {'re': re, 'text': text})
if new == text:
    sys.exit('the fault changed nothing')
open(path, 'w', encoding='utf-8-sig').write(new)
EOF
  said=$("$check" --db "$company" --output "$printed" --year 2026 "$@" 2>&1) && fail "a planted fault passed: $change"
  grep -qF -- "$expected" <<<"$said" || fail "the check did not name $expected: $said"
  mv "$file.good" "$file"
}
# The month operator's symbol totalled as the month its lines show.
printed=$explosion_output
planted "$explosion" "re.sub(r'(?m)^(;;30;[^;]*;([^;]*);[^\r\n]*\r?\n;Totale VENDITE;;[^;]*;)[^;]*', lambda m: m.group(1) + m.group(2), text)" \
  "Totale VENDITE: the explosion shows" --model CE --from 6 --to 6 --kind 1
statement CE 4 6 9
print csv "${a[@]}"
# Column 9 over the range as the sum of its months' running totals.
planted "$(written .csv)" "re.sub(r'(?m)^(VP;[^;]*;([^;]*);([^;]*);([^;]*));[^;\r\n]*', lambda m: m.group(1) + ';' + ('%.2f' % sum(float(x.replace(',', '.')) for x in m.groups()[1:])).replace('.', ','), text)" \
  "VP Progressivo Giu" --model CE --from 4 --to 6 --column 9
compare --set COMPARA_MODELLO_1=SP --set COMPARA_MESE_A_1=3 --set COMPARA_PROIEZI_MESI1=3 --set COMPARA_MODELLO_2=SP \
  --set COMPARA_MESE_A_2=6
print csv "${a[@]}"
# A balance's projection printed 0,00.
planted "$(written .csv)" "re.sub(r'(?m)^(CIN;[^;]*;[^;]*;)[^;]*', r'\g<1>0,00', text)" "Proiettato 1 (3 su 12) CIN" --model SP --from 1 --to 3
# A difference one cent off the figures printed (taken from unrounded sums).
planted "$(written .csv)" "re.sub(r'(?m)^(CR;[^;]*;[^;]*;[^;]*;[^;]*;)(-?[0-9]+),([0-9]{2})', lambda m: m.group(1) + m.group(2) + ',' + '%02d' % ((int(m.group(3)) + 1) % 100), text)" \
  "CR: the difference shown" --model SP --from 1 --to 3
# A ratio's difference is printed to four decimals, here in a second file of the same name ("…-2.csv").
compare --set COMPARA_MODELLO_1=CE --set COMPARA_MESE_A_1=10 --set COMPARA_MODELLO_2=CE --set COMPARA_MESE_A_2=9
print csv "${a[@]}"
out=$(kvz --report-dir "$work/r$n" --report-format csv "${a[@]}" 2>&1) || fail "the print exited $?"
printf '%s\n' "$out" >"$printed"
[[ $(written .csv) == *-2.csv ]] || fail "the second print is not in a file of its own: $(written .csv)"
checked --model CE --from 1 --to 10
planted "$(written .csv)" "re.sub(r'(?m)^(CPA;[^;]*;[^;]*;[^;]*;-?[0-9.]+,[0-9]{2})([0-9]{2})', lambda m: m.group(1) + ('50' if m.group(2) == '00' else '00'), text)" \
  "CPA: the difference shown" --model CE --from 1 --to 10
a=(open $docs.BDStampaReportRiclassific --set Raggruppamento:=Si --set Codice:=CDC --set "Dal mese:=2" --set "Al mese:=5" --run)
print csv "${a[@]}"
# A member's figure printed where the grouping's sum belongs.
planted "$(written .csv)" "re.sub(r'(?ms)(^ACQ;ACQ;Acquisti;.*?^ACQ;MD;[^;]*;[^;]*;[^;]*;[^;]*;[^;]*;)[^;\r\n]*', r'\g<1>1,00', text, count=1)" \
  "MD Totale Feb-Mag" --model CDC --from 2 --to 5
statement CE 1 12 0
print xlsx "${a[@]}"
# A ratio under a percent format (3.985,15 a head shown as 398515,09 %).
book=$(written .xlsx)
cp "$book" "$book.good"
python3 - "$book" <<'EOF'
import sys, zipfile, shutil
path = sys.argv[1]
src = zipfile.ZipFile(path + '.good')
dst = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)
for item in src.infolist():
    data = src.read(item.filename)
    if item.filename == 'xl/styles.xml':
        data = data.replace(b'formatCode="#,##0.0000;-#,##0.0000;0.0000"', b'formatCode="0.00%;-0.00%"')
    dst.writestr(item, data)
dst.close()
EOF
said=$("$check" --db "$company" --output "$printed" --year 2026 --model CE --from 1 --to 12 2>&1) && fail "a ratio under a percent format passed"
grep -q "CPA .*percent format" <<<"$said" || fail "the check did not name CPA's percent format: $said"

if ((failed)); then
  echo "some printed figure is not the stored one by its rule"
  exit 1
fi
echo "every printed figure is the stored one by its rule"
