#!/usr/bin/env bash
# For pre-commit: `levelset-tool check` on each work file it passes; exit status 1 when a
# level of any of them fails. LEVELSET_TOOL names the program (default: levelset-tool).
tool="${LEVELSET_TOOL:-levelset-tool}"
failed=0
for file in "$@"; do
  # A name that starts with "-" is not taken for an option.
  case "$file" in -*) file="./$file" ;; esac
  "$tool" check "$file"
  status=$?
  [ "$status" -eq 0 ] || failed=$((status > failed ? status : failed))
done
exit "$failed"
