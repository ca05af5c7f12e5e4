#!/usr/bin/env bash
# The formula explosion against the engine, on a copy of the demo job's company. A model whose rows
# each read one kind of symbol (an account level, a list of accounts, a list over a cost centre, one
# that starts at month 5, an extra-accounting code, a macro, a code whose formula is the macro, a
# sum of codes, a quotient) is run; then every row is exploded at May and at December. Each total
# the explosion prints is the figure the run stored for the row that reads that symbol alone (the
# engine's), and its last line is the row's own stored figure, or no figure where the run stored
# none of the kind exploded.
# Usage: ExplosionTotals.sh KVZ DEMO_DB WORKDIR
set -uo pipefail
kvzbin=$(realpath "$1") demo=$(realpath "$2") work=$3
here=$(dirname "$(realpath "$0")")
[[ -f $demo ]] || { echo "explosion-totals: the demo job's company $demo is missing" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export KVZ_SETTINGS_DIR=$work/settings
docs=KvzNet.KvzMod.KvzDocuments righe="Righe riclassificazioni"
case=setup
# shellcheck source=DemoCopySteps.sh
source "$here/DemoCopySteps.sh"
fresh

# A symbol of another model, copied into model ESP under a name of its own, with its definition
# and list.
copy_symbol() { # MODEL NAME NEW_NAME
  local t sql=""
  for t in Kvz_AnagSimboli Kvz_SimboliPianoBase Kvz_ElencoContiSimboloPBase Kvz_SimboliCodExtracont; do
    sql+="DROP TABLE IF EXISTS temp.c; CREATE TEMP TABLE c AS SELECT * FROM $t WHERE Esercizio = 2026
      AND ModelloRiclassific = '$1' AND NomeSimbolo = '$2';
      UPDATE c SET ModelloRiclassific = 'ESP', NomeSimbolo = '$3'; INSERT INTO $t SELECT * FROM c;"
  done
  sqlite3 x.db "$sql"
}
copy_symbol CE VENDITE VENDITE
copy_symbol CE MARGINE MARGINE
copy_symbol ACQ DIRETTO DIRETTO
copy_symbol CE ADDETTI ADDETTI
copy_symbol CE VENDITE TARDI
# From May on (">=" 5).
q "UPDATE Kvz_SimboliPianoBase SET ValDaMeseConst = 1, ValDaMese = 5, TipoOpeMese = $((15012 * 65536 + 2))
  WHERE ModelloRiclassific = 'ESP' AND NomeSimbolo = 'TARDI'"
q "INSERT INTO Kvz_AnagMacro (Esercizio, ModelloRiclassific, NomeMacro, Formula) VALUES (2026, 'ESP', 'MAC',
  '_VENDITE-_DIRETTO')"
# CODE FORMULA: the rows, in order.
rows=(V _VENDITE M _MARGINE D _DIRETTO T _TARDI A _ADDETTI MC __MAC Y _RMC S "_RV+_RD-_RT" Q "_RV/_RM")
a=() n=0
for ((i = 0; i < ${#rows[@]}; i += 2)); do
  n=$((n + 1))
  a+=(--add-row "$righe" "--cell=$righe:$n:Codice=${rows[i]}" "--cell=$righe:$n:Descrizione=Riga ${rows[i]}"
    "--cell=$righe:$n:Formula=${rows[i + 1]}")
done
a+=("--cell=$righe:$n:DividendoPerProgr=V" "--cell=$righe:$n:DivisorePerProgr=M")
try open $docs.DModelliRiclassific --new --set ModelloRiclassific=ESP "--set=Descrizione=Esplosione" --set Priorita=1 \
  "${a[@]}" --save
expect_rc 0
try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
  "--set=Dal modello=ESP" "--set=Al modello=ESP" --run
expect_rc 0
((failed)) && exit 1

# The stored figure of a row of ESP in month M, and from January to M ("month running").
stored_figures() { # CODE M
  q "SELECT printf('%.4f %.4f', SUM(CASE WHEN Mese = $2 THEN Valore ELSE 0 END),
    SUM(CASE WHEN Mese <= $2 THEN Valore ELSE 0 END)) FROM Kvz_Riclassificato
    WHERE Esercizio = 2026 AND ModelloRiclassific = 'ESP' AND CodRiclassificato = '$1'"
}
# The row that reads a symbol alone: its code (a code's symbol R<code> reads the code).
row_of() {
  case $1 in
  VENDITE) echo V ;; MARGINE) echo M ;; DIRETTO) echo D ;; TARDI) echo T ;;
  R*) echo "${1#R}" ;;
  esac
}
# "label month running" of each line with a total or the stored value, amounts with points.
figures() {
  awk -F';' '{ l = $2; gsub(/^ +/, "", l) }
    l ~ /^(Totale |Valore di )/ && $(NF - 1) != "" {
      m = $(NF - 1); r = $NF; gsub(/\r/, "", r); gsub(/,/, ".", m); gsub(/,/, ".", r); print l "|" m "|" r }' "$1"
}
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 0.006 && d > -0.006) }'; }
explode() { # CODE MONTH [DIALOG...]
  local code=$1 month=$2
  shift 2
  try --report-dir out --report-format csv "$@" --dialog "Mese:=$month" open $docs.DModelliRiclassific --find \
    --set ModelloRiclassific=ESP --save "--row=$righe:Codice=$code" --command Esplosione
  csv=$(sed -n 's/.*Report written: \(\S*\.csv\).*/\1/p' <<<"$out" | tail -n 1)
  [[ -f $csv ]] || { fail "no explosion written for $code"; return 1; }
}
# Each row at May and December: the totals it must print, all of them the engine's.
declare -A must=([V]="VENDITE" [M]="MARGINE" [D]="DIRETTO" [T]="TARDI" [MC]="VENDITE DIRETTO"
  [Y]="RMC VENDITE DIRETTO" [S]="RV RD RT TARDI" [Q]="RV RM MARGINE VENDITE")
for month in 5 12; do
  for ((i = 0; i < ${#rows[@]}; i += 2)); do
    code=${rows[i]} case="$code at $month"
    explode "$code" "$month" --dialog Saldo || continue
    seen=" "
    while IFS='|' read -r label m r; do
      if [[ $label == "Totale "* ]]; then
        name=${label#Totale }
        seen+="$name "
        row=$(row_of "$name")
        [[ -n $row ]] || continue
      else
        row=$code
      fi
      read -r sm sr <<<"$(stored_figures "$row" "$month")"
      if [[ $label == "Valore di Q"* ]]; then
        # A quotient's running figure: the ratio of its operands' running figures.
        read -r _ vr <<<"$(stored_figures V "$month")"
        read -r _ mr <<<"$(stored_figures M "$month")"
        sr=$(awk -v a="$vr" -v b="$mr" 'BEGIN { printf "%.4f", a / b }')
      fi
      near "$m" "$sm" && near "$r" "$sr" || fail "$label: $m and $r printed, the engine's $sm and $sr (row $row)"
    done < <(figures "$csv")
    for name in ${must[$code]:-}; do
      [[ $seen == *" $name "* ]] || fail "no total of $name"
    done
    # A row of an extra-accounting code: the run of each symbol's own choice counts it, the balance
    # without extra-accounting amounts does not; no figure, said why.
    if [[ $code == A ]]; then
      grep -q "Valore di A non confrontabile: " "$csv" || fail "the stored figure not said apart: $(cat "$csv")"
    else
      grep -q "Valore di $code (risultato elaborato)" "$csv" || fail "no stored figure"
    fi
  done
done

# An adjustment of account 30 in March: exploded by its adjusted value (the dialog's first
# choice), the row's lines add it, the run of each symbol's own choice (the balance) does not.
case="adjusted value"
q "UPDATE Kvz_PianoBaseR SET ImportoRateo = 150, TotaleAssestato = SaldoContabile + 150
  WHERE Esercizio = 2026 AND ContoKvz = '30' AND CentroCommessa = '' AND Mese = 3"
if explode V 5; then
  read -r sm sr <<<"$(stored_figures V 5)"
  total=$(figures "$csv" | grep '^Totale VENDITE|' | cut -d'|' -f3)
  near "$total" "$(awk -v a="$sr" 'BEGIN { printf "%.4f", a + 150 }')" || fail "Totale VENDITE $total, expected $sr + 150"
  ! grep -q "Valore di V (risultato elaborato)" "$csv" || fail "a stored figure the lines do not add to: $(cat "$csv")"
  grep -q "Valore di V non confrontabile: il risultato elaborato (dato \"\"Scelta del simbolo\"\") non prende per VENDITE" \
    "$csv" || fail "the stored figure not said apart: $(cat "$csv")"
fi
# Run by the adjusted value, the row has a stored figure of that kind: the last line again.
try open $docs.DRiclassificPianoBase --set RCL_PBASE_ESERCIZIO=2026 --set RCL_PBASE_DAL_MESE=1 --set RCL_PBASE_MESE=12 \
  "--set=Dal modello=ESP" "--set=Al modello=ESP" "--set=RCL_PBASE_TIPO_DATO=Valore assestato" --run
expect_rc 0
if explode V 5; then
  line=$(figures "$csv" | grep '^Valore di V ')
  near "$(cut -d'|' -f3 <<<"$line")" "$total" || fail "the stored figure of the adjusted value: $line, expected $total"
fi

((failed)) && exit 1
echo "every explosion total is the engine's figure"
