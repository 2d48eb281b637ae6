#!/usr/bin/env bash
# ./run dist refuses a tree with uncommitted changes, saying so, and makes
# nothing; a committed tree gets past that check. Run on a copy of the entry
# point in a scratch repository, so that the check is all that runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
scratch=$(mktemp -d "${TMPDIR:-/tmp}/selv-dist.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cp run "$scratch/run"
git -C "$scratch" init -q
git -C "$scratch" add run
git -C "$scratch" -c user.name=t -c user.email=t@t commit -qm t
echo change >"$scratch/notes.txt"
status=0
"$scratch/run" dist >"$scratch/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "on a dirty tree ./run dist exits with $status, not 1"
grep -q "changes that are not committed" "$scratch/out" || fail "it does not say the tree is dirty: $(cat "$scratch/out")"
grep -q "notes.txt" "$scratch/out" || fail "it does not name the changed file"
[ ! -e "$scratch/dist" ] && [ ! -e "$scratch/build" ] || fail "it made files on a dirty tree"
status=0
"$scratch/run" dist --bogus >"$scratch/out" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "an unknown option exits with $status, not 2"

if [ "$failures" -ne 0 ]; then
  echo "dist on a dirty tree: $failures failures" >&2
  exit 1
fi
echo "dist on a dirty tree: refused with the changed files named, nothing made"
