#!/usr/bin/env bash
# --show on a terminal of 60 columns (a pseudo-terminal through script): no line of the form is
# wider, the widest cells cut with "…" but never a figure, no two headings of a grid cut alike;
# the same form into a pipe comes whole.
# SHOW_COLS sets another width; each line of SHOW_EXPECT must appear in what the terminal shows.
# Usage: ShowOnTerminal.sh KVZ DB ARGS...   (runs kvz --db DB ARGS...)
set -uo pipefail
export LC_ALL=C.UTF-8
kvz=$(realpath "$1") db=$2
shift 2
command -v script >/dev/null || { echo "show: script (bsdutils) is missing"; exit 1; }
cols=${SHOW_COLS:-60}
cmd="stty cols $cols && $(printf '%q ' "$kvz" --db "$db" "$@") 2>/dev/null"
out=$(script -qec "$cmd" /dev/null </dev/null)
rc=$?
((rc == 0)) || { printf '%s\n' "$out" | tail -n 20; echo "show: kvz ended with $rc"; exit 1; }
out=${out//$'\r'/}
printf '%s\n' "$out"
fail=0
while IFS= read -r line; do
  # The notes under a grid name what it left out, whole.
  if ((${#line} > cols)) && [[ $line != "  ... "* && $line != "  --columns: "* ]]; then
    echo "show: a line of ${#line} characters on a terminal of $cols: $line"
    fail=1
  fi
done <<<"$out"
[[ $out == *…* ]] || { echo "show: no cell cut with \"…\""; fail=1; }
if [[ $out =~ [0-9][.,]?…[^$'\n']* ]]; then echo "show: a figure cut: $BASH_REMATCH"; fail=1; fi
# A grid's headings are the line under its "Grid" line.
alike=$(awk '/^  Grid / { getline; n = split($0, h, /  +/); delete seen
  for (i = 1; i <= n; i++) if (h[i] ~ /…/ && seen[h[i]]++) print h[i] }' <<<"$out")
[[ -z $alike ]] || { echo "show: headings cut alike: $alike"; fail=1; }
while IFS= read -r want; do
  [[ -z $want || $out == *"$want"* ]] || { echo "show: missing \"$want\""; fail=1; }
done <<<"${SHOW_EXPECT:-}"
whole=$("$kvz" --db "$db" "$@" 2>/dev/null)
wide=0
while IFS= read -r line; do ((${#line} > cols)) && wide=1; done <<<"$whole"
((wide)) || { echo "show: into a pipe the form is cut as well"; fail=1; }
[[ $whole != *…* ]] || { echo "show: into a pipe a cell is cut"; fail=1; }
((fail)) && exit 1
echo "show: ok"
