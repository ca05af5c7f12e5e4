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
# The company the steps work on, in $company: x.db, a copy of the demo job's file $demo, or, with
# demo=pg:DATABASE:DIR (the database the demo job left on the test run's PostgreSQL server,
# KVZ_TEST_PG, and the job's folder), a database NAME the server copies from it, dropped at the
# exit. Without a server it exits 77 (1 under CI=true). Call it before changing directory.
demo_company() {
  local name=$1
  if [[ $demo != pg:* ]]; then
    demo=$(realpath "$demo")
    [[ -f $demo ]] || { echo "the demo job's company $demo is missing" >&2; exit 1; }
    company=x.db
    return
  fi
  if [[ -z ${KVZ_TEST_PG:-} ]]; then
    echo "KVZ_TEST_PG is not set: no server to work on"
    [[ ${CI:-} == true ]] && exit 1
    exit 77
  fi
  local demodir base
  IFS=: read -r _ template demodir <<<"$demo"
  demo=$(realpath "$demodir")/demo.db  # its settings are beside it
  base=${KVZ_TEST_PG%%\?*}
  server=${base%/*}
  copy=$name
  company=$server/$copy
  sql() { PGOPTIONS="-c client_min_messages=warning" psql "$1" -XqtA -v ON_ERROR_STOP=1 -F ' ' -c "$2"; }
  trap 'sql "$server/postgres" "DROP DATABASE IF EXISTS $copy WITH (FORCE)" >/dev/null 2>&1 || true' EXIT
  kvz() { "$kvzbin" --db "$company" --date 31/12/2026 "$@" </dev/null; }
  q() { sql "$company" "$1"; }
  fresh() {
    sql "$server/postgres" "DROP DATABASE IF EXISTS $copy WITH (FORCE)" >/dev/null
    sql "$server/postgres" "CREATE DATABASE $copy TEMPLATE $template" >/dev/null
    rm -rf settings && cp -r "$(dirname "$demo")/demo-settings" settings
  }
}
