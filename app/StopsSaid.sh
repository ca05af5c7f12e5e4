# Sourced by the test scripts that run under `set -e`: a command failing where nobody expected it
# stops such a script, often with no word (its error went to /dev/null, or it had none). Name it,
# so a red run says where it stopped.
set -E
stopped_at=
# Under `set -e` a failure the ERR trap sees is the one that stops the script.
trap '[[ $- == *e* ]] && stopped_at="line $LINENO: $BASH_COMMAND"' ERR
# on_exit COMMANDS: runs COMMANDS when the script ends, after naming an unexpected stop.
on_exit() {
  # shellcheck disable=SC2064  # COMMANDS are meant to be fixed now
  trap "rc=\$?; ((rc == 0)) || [[ -z \$stopped_at ]] || echo \"FAIL: stopped by an unexpected error at \$stopped_at (exit \$rc)\"; $1" EXIT
}
on_exit :
