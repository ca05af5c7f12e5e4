#!/usr/bin/env bash
# CopyCompany.sh SOURCE TARGET: TARGET becomes a copy of the SQLite company SOURCE (its journal
# folded in). Other tests read SOURCE at the same time, and the last reader to close it folds the
# journal back, holding the file for a moment: the copy waits for that instead of failing, and a
# copy that still fails stops the caller with the reason.
set -uo pipefail
src=$1 dst=$2
rm -f "$dst" "$dst-wal" "$dst-shm" "$dst-journal"
if ! err=$(sqlite3 -cmd ".timeout 30000" "$src" ".backup '$dst'" 2>&1) || [[ ! -s $dst ]]; then
  echo "FAIL: copying the company $src to $dst: ${err:-nothing copied}" >&2
  exit 1
fi
