#!/usr/bin/env bash
# Writes the seed inputs of every fuzz target into OUT/<target>/: the test fixtures and a
# few small generated files, each behind the control bytes its target reads first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: make-seeds.sh OUT}"
fixtures="$root/tests/fixtures"
for t in fuzz_work_file fuzz_single_level fuzz_verify fuzz_checksum fuzz_tool_work_file fuzz_lines \
  fuzz_merge fuzz_escape fuzz_bounded_read; do
  mkdir -p "$out/$t"
done

crlf() { printf '%s\r\n' "$@"; }

# A work file of C columns, R rows and M levels with every line in place.
work_file() {
  local c=$1 r=$2 m=$3 i
  crlf back.stp fore.stp 465 400 0 -8 420 10 200 15 15 "$c" "$r" 1 1 "$m" 1 10
  for i in $(seq 21); do crlf FALSE; done
  crlf 20
  for i in $(seq 12); do crlf "Wert $i"; done
  for i in $(seq $((12 * m))); do crlf $((i % 7)); done
  for i in $(seq "$m"); do crlf "Level $i"; done
  for i in $(seq $((m * r * c))); do crlf $(((i * 37) % 1100)); done
  crlf 102
}

w="$out/fuzz_work_file"
cp "$fixtures/small.LED" "$w/small.LED"
work_file 1 1 1 >"$w/one-cell.LED"
work_file 4 3 2 >"$w/four-by-three.LED"
work_file 4 3 2 | head -c 700 >"$w/cut-in-cells.LED"
work_file 2 2 1 | tr -d '\r' >"$w/lf-only.LED"
{ work_file 2 2 1; printf '\x1atrailing'; } >"$w/ctrl-z.LED"

s="$out/fuzz_single_level"
# Control bytes: grid (low nibble columns - 1, high nibble rows - 1), then the level.
printf '\x12\x00' | cat - "$fixtures/small.SLV" >"$s/same-grid.SLV"
printf '\x55\x01' | cat - "$fixtures/small.SLV" >"$s/larger-grid.SLV"
printf '\x00\x02' | cat - "$fixtures/small.SLV" >"$s/smaller-grid.SLV"
printf '\x70\x00' | cat - "$fixtures/small.SLV" >"$s/mixed-grid.SLV"
{ printf '\x11\x00'; crlf 2 2 1 2 3 4 5 6 7 8 9 10 11 12 "Zweimalzwei" 1 700 1001 3; } >"$s/two-by-two.SLV"

t="$out/fuzz_tool_work_file"
# Control bytes: which overrides are given, then columns, rows and levels.
printf '\x00\x00\x00\x00' | cat - "$fixtures/small.LED" >"$t/small.LED"
printf '\x07\x02\x01\x01' | cat - "$fixtures/small.LED" >"$t/overridden.LED"
{ printf '\x04\x00\x00\x02'; work_file 4 3 2; } >"$t/more-levels.LED"
{ printf '\x00\x00\x00\x00'; work_file 2 2 1 | sed 's/^2\r$/200\r/'; } >"$t/out-of-range.LED"

v="$out/fuzz_verify"
# Control byte: name length, then the name, then the file.
printf '\x0cWALDWELT.LEV\x1e\x00\x18\x00\x01\x00AB\x66\x00\x01\x02\x03\x04' >"$v/short-levelset"
printf '\x07a\\b.L08\x01\x02\x03\x04\x05' >"$v/backslash-name"
printf '\x0bGr\xc3\xbcn.LEV\x00\x00\x00\x00\x00\x00' >"$v/utf8-name"
# The golden final levelsets under their own names: sums that verify.
for golden in one-valid-level.LEV one-valid-level-no-info.L08; do
  { printf "\\x$(printf %02x ${#golden})%s" "$golden"; cat "$fixtures/$golden"; } >"$v/$golden"
done

k="$out/fuzz_checksum"
# Control bytes: mode flags, key, expected sum and generator state (4 bytes each).
for flags in 0 1 2 4 5 6; do
  printf "\\x0$flags\\x4d\\x3c\\x1e\\x2c\\x00\\x00\\x00\\x00\\x01\\x00\\x00\\x00" >"$k/mode-$flags"
  head -c 64 "$fixtures/small.LED" >>"$k/mode-$flags"
done

l="$out/fuzz_lines"
# Control bytes: nextInt pattern (4 bytes) and where to skip, then the text.
{ printf '\xff\xff\xff\xff\x00'; crlf 0 7 -12 " 42" +3 2147483647 -2147483648 2147483648 1O ""; } >"$l/integers"
{ printf '\x55\x55\x55\x55\x83'; printf 'a\rb\r\nc\n\rd\r\r\n\x1ae\r'; } >"$l/line-ends"
{ printf '\xff\xff\xff\xff\x00'; printf '123456789\r1234567890\r999999999\r0000000012'; } >"$l/long-digits"

m="$out/fuzz_merge"
# Control bytes: edits on ours' and theirs' side, then per edit a line number (4 bytes) and
# what it writes; then base.
printf '\x00\x00' | cat - "$fixtures/small.LED" >"$m/unchanged.LED"
{ printf '\x01\x01\x50\x00\x00\x00\x02\x58\x00\x00\x00\x03'; cat "$fixtures/small.LED"; } >"$m/one-cell-each.LED"
{ printf '\x01\x01\x50\x00\x00\x00\x02\x50\x00\x00\x00\x03'; cat "$fixtures/small.LED"; } >"$m/conflict.LED"
{ printf '\x02\x01\x4c\x00\x00\x00\x0f\x41\x00\x00\x00\x0a\x4e\x00\x00\x00\x04'; work_file 4 3 2; } >"$m/line-ends-and-names.LED"

e="$out/fuzz_escape"
printf 'Gr\xfcner Anfang' >"$e/latin1"
printf 'A\x1b]0;x\x07\nFAKE\x7f\xc2\x85\xe2\x80\xae\\x1b' >"$e/controls"
printf '\xe2\x81\xa6\xd8\x9c\xe2\x80\xa8\xc3' >"$e/bidi-cut"

b="$out/fuzz_bounded_read"
# Control bytes: the limit (4 bytes), then the reader's columns, rows and levels.
printf '\x00\x04\x00\x00\x00\x00\x00' | cat - "$fixtures/small.LED" >"$b/small.LED"
{ printf '\x10\x00\x00\x00\x03\x03\x03'; cat "$fixtures/small.LED"; head -c 70000 /dev/zero; } >"$b/padded.LED"
{ printf '\x01\x00\x00\x00\x00\x00\x00'; work_file 1 1 1; } >"$b/one-cell.LED"
