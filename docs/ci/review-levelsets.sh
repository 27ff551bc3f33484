#!/usr/bin/env bash
# Checks and reviews the levelsets a pull request changes, in any CI.
#   review-levelsets.sh BASE HEAD OUT
# BASE and HEAD are commits of the repository in the current folder; every work file (*.LED,
# any letter case) that HEAD holds and that differs from BASE is checked with
# `levelset-tool check` (as GitHub annotations where the tool can print them) and, where
# BASE has it too, reviewed with `levelset-tool review` into OUT/<file>/ (pictures and
# index.md). OUT/index.md links them all. Exit status 1 when a level fails its check, 2 on
# trouble. LEVELSET_TOOL names the program (default: levelset-tool on PATH).
set -uo pipefail
base="${1:?usage: review-levelsets.sh BASE HEAD OUT}"
head="${2:?usage: review-levelsets.sh BASE HEAD OUT}"
out="${3:?usage: review-levelsets.sh BASE HEAD OUT}"
tool="${LEVELSET_TOOL:-levelset-tool}"

git rev-parse --verify -q "$base^{commit}" >/dev/null || { echo "no commit $base" >&2; exit 2; }
git rev-parse --verify -q "$head^{commit}" >/dev/null || { echo "no commit $head" >&2; exit 2; }
mkdir -p "$out" || exit 2
scratch="$(mktemp -d)" || exit 2
trap 'rm -rf "$scratch"' EXIT

format=()
if "$tool" check --help 2>/dev/null | grep -q -- '--format'; then
  format=(--format github)
fi

failed=0
printf '# Levelsets changed from %s to %s\n\n' "$(git rev-parse --short "$base")" \
  "$(git rev-parse --short "$head")" > "$out/index.md"
while IFS= read -r -d '' file; do
  case "${file,,}" in *.led) ;; *) continue ;; esac
  # One folder per file, named after its path with the slashes made dashes.
  name="${file//\//-}"
  git show "$head:$file" > "$scratch/head.LED" || exit 2
  echo "== $file"
  "$tool" check "${format[@]}" "$scratch/head.LED" | sed "s|$scratch/head.LED|$file|g"
  status=${PIPESTATUS[0]}
  if [ "$status" -eq 1 ]; then failed=1; elif [ "$status" -ne 0 ]; then exit 2; fi
  if git cat-file -e "$base:$file" 2>/dev/null; then
    git show "$base:$file" > "$scratch/base.LED" || exit 2
    "$tool" review "$scratch/base.LED" "$scratch/head.LED" -o "$out/$name" >/dev/null || exit 2
    sed -i "s|$scratch/base.LED|$base:$file|; s|$scratch/head.LED|$head:$file|" "$out/$name/index.md"
    printf -- '- [%s](%s/index.md)\n' "$file" "$name" >> "$out/index.md"
  else
    printf -- '- %s (new)\n' "$file" >> "$out/index.md"
  fi
done < <(git diff -z --name-only --no-renames --diff-filter=AM "$base" "$head" --)
exit "$failed"
