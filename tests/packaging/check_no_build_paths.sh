#!/usr/bin/env bash
# Fails when any file under ROOT names one of the given folders (the source
# and build folders of the machine that built it): the installed programs,
# data and pages must work wherever they are put, so nothing may point back.
#
#   check_no_build_paths.sh ROOT FOLDER...
set -euo pipefail
root=$1
shift
[ -d "$root" ] || { echo "check_no_build_paths: no folder $root" >&2; exit 2; }
[ $# -gt 0 ] || { echo "check_no_build_paths: no folder to look for" >&2; exit 2; }
patterns=()
for folder in "$@"; do
  patterns+=(-e "$folder")
  real=$(realpath -m "$folder")
  [ "$real" != "$folder" ] && patterns+=(-e "$real")
done
files=0
found=0
while IFS= read -r -d '' file; do
  files=$((files + 1))
  if hits=$(strings -a "$file" | grep -F "${patterns[@]}"); then
    echo "${file#"$root"/} names a build folder:" >&2
    sed 's/^/    /' <<<"$hits" | head -5 >&2
    found=1
  fi
done < <(find "$root" -type f -print0)
[ "$files" -gt 0 ] || { echo "check_no_build_paths: no files under $root" >&2; exit 2; }
[ "$found" -eq 0 ] && echo "check_no_build_paths: $files files, none names $*"
exit "$found"
