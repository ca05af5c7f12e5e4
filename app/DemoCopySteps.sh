# Shared by the scripts that drive kvz on copies of the demo job's company: the caller sets kvzbin,
# demo and case, and here (the scripts' directory); $out and $rc hold the last kvz's output and exit status, $failed whether a check failed.
failed=0
fail() { echo "FAIL: $case: $*"; printf '%s\n' "$out" | grep -v '^  [A-Z_]' | tail -n 12 | sed 's/^/    /'; failed=1; }
kvz() { "$kvzbin" --db x.db --date 31/12/2026 "$@" </dev/null; }
q() { sqlite3 -separator ' ' x.db "$1"; }
# A copy of the company, with the demo job's remembered choices.
fresh() {
  "$here/CopyCompany.sh" "$demo" x.db || exit 1
  rm -rf settings && cp -r "$(dirname "$demo")/demo-settings" settings
}
# Runs kvz, keeping its output in $out and its exit status in $rc.
try() { out=$(kvz "$@" 2>&1); rc=$?; }
expect_rc() { [[ $rc == "$1" ]] || fail "exit status $rc, expected $1"; }
said() { grep -qF -- "$1" <<<"$out" || fail "not said: $1"; }
not_said() { ! grep -qF -- "$1" <<<"$out" || fail "said: $1"; }
# The stored rows, as QUERY prints them, against what is expected.
stored() { local got; got=$(q "$1"); [[ $got == "$2" ]] || fail "stored \"$got\", expected \"$2\" ($1)"; }
