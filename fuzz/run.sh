#!/usr/bin/env bash
# Runs fuzz targets of a BRAKKEL_FUZZ build: first every stored reproducer of
# fuzz/regressions/<target>/ once, then the target for SECONDS on the committed corpus
# and the seeds. A crash or a broken property fails the run and leaves the input in
# BUILD/fuzz-artifacts/.
#   fuzz/run.sh BUILD SECONDS [TARGET...]    (all targets when none is named)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: run.sh BUILD SECONDS [TARGET...]}"
seconds="${2:?usage: run.sh BUILD SECONDS [TARGET...]}"
shift 2
targets=("$@")
((${#targets[@]})) || targets=(fuzz_work_file fuzz_single_level fuzz_verify fuzz_checksum
  fuzz_tool_work_file fuzz_lines fuzz_merge fuzz_escape fuzz_bounded_read)

seeds="$(mktemp -d)"
trap 'rm -rf "$seeds"' EXIT
"$root/fuzz/make-seeds.sh" "$seeds"
mkdir -p "$build/fuzz-artifacts"
failed=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  corpus="$build/fuzz-corpus/$t"
  mkdir -p "$corpus"
  if [ -f "$root/fuzz/corpus/$t.tar.xz" ]; then
    tar -xJf "$root/fuzz/corpus/$t.tar.xz" -C "$corpus"
  fi
  options=(-print_final_stats=1 -timeout=10 -rss_limit_mb=2048
           "-artifact_prefix=$build/fuzz-artifacts/$t-")
  # Short inputs keep a run fast; the line reader's take a few of its 1 KiB strides.
  [ "$t" = fuzz_lines ] && options+=(-max_len=4096)
  [ "$t" = fuzz_escape ] && options+=(-max_len=1024)

  regressions=("$root/fuzz/regressions/$t"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$bin" "${options[@]}" "${regressions[@]}" >"$build/fuzz-artifacts/$t.replay.log" 2>&1; then
      echo "$t: a stored reproducer fails again (log: $build/fuzz-artifacts/$t.replay.log)"
      failed=1
      continue
    fi
    echo "$t: ${#regressions[@]} stored reproducers pass"
  fi

  log="$build/fuzz-artifacts/$t.log"
  if "$bin" "${options[@]}" -max_total_time="$seconds" "$corpus" "$seeds/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
    echo "$t: ${runs:-?} executions in ${seconds}s, $cov, no finding"
  else
    echo "$t: FAILED (log: $log)"
    grep -E 'property broken|ERROR:|SUMMARY:|Test unit written' "$log" | head -5 || true
    failed=1
  fi
done
exit "$failed"
