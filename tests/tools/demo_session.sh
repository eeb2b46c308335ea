#!/usr/bin/env bash
# Plays the README's demo session on a fresh copy of the sample company and
# checks that it runs to the normal end (save, exit status 0) with the
# figures on the screen, and that the built sample itself stays unchanged.
# Usage: demo_session.sh SCRMGR CASHPLAN SAMPLE_DIR REPLIES
set -euo pipefail
scrmgr=$1 cashplan=$2 sample_dir=$3 replies=$4
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
cp "$sample_dir"/* "$work"/
before=$(cd "$sample_dir" && cat ./* | cksum)
(cd "$work" && "$scrmgr" --script "$replies" "$cashplan" >"$work/transcript" 2>"$work/errors") || {
  echo "demo session failed:"; cat "$work/errors"; tail -20 "$work/transcript"; exit 1; }
grep -q '^> DISPLAY,FINALCASH, *1,=' "$work/transcript" || { echo "no final cash shown"; exit 1; }
grep -q '^> DISPLAY,LISTA, *2,=Consumer Sales' "$work/transcript" || { echo "no area view shown"; exit 1; }
grep -q '^> MESSAGE,Saving data' "$work/transcript" || { echo "no save at the end"; exit 1; }
after=$(cd "$sample_dir" && cat ./* | cksum)
[ "$before" = "$after" ] || { echo "the built sample was changed"; exit 1; }
