#!/usr/bin/env bash
# Folds the corpus a long local run grew (BUILD/fuzz-corpus/<target>/) into the smallest
# set that keeps its coverage, and packs it as fuzz/corpus/<target>.tar.xz for CI.
#   fuzz/pack-corpus.sh BUILD [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: pack-corpus.sh BUILD [TARGET...]}"
shift
targets=("$@")
((${#targets[@]})) || targets=(fuzz_work_file fuzz_single_level fuzz_verify fuzz_checksum
  fuzz_tool_work_file fuzz_lines fuzz_merge)
mkdir -p "$root/fuzz/corpus"
for t in "${targets[@]}"; do
  merged="$(mktemp -d)"
  "$build/fuzz/$t" -merge=1 -timeout=10 "$merged" "$build/fuzz-corpus/$t" >/dev/null 2>&1
  # Sorted names and fixed owners and times: the same corpus packs to the same bytes.
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -C "$merged" -cf - . |
    xz -9e >"$root/fuzz/corpus/$t.tar.xz"
  echo "$t: $(ls "$merged" | wc -l) inputs, $(stat -c %s "$root/fuzz/corpus/$t.tar.xz") bytes packed"
  rm -rf "$merged"
done
