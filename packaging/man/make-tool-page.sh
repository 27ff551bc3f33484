#!/bin/bash
# Writes the manual page of levelset-tool: the hand-written parts of TEMPLATE with the line
# '.\" COMMANDS' replaced by every command's help as the built tool prints it, so that the
# page lists every command the tool has, in the tool's own words.
#   make-tool-page.sh TOOL TEMPLATE OUT
set -euo pipefail
tool=$1
template=$2
out=$3

# Text for troff: backslashes and minus signs escaped, no line taken for a request.
escaped() {
  sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
}

commands=$("$tool" help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p')
[[ -n $commands ]] || { echo "make-tool-page.sh: $tool help lists no commands" >&2; exit 1; }

section=$(mktemp)
trap 'rm -f "$section"' EXIT
for command in $commands; do
  [[ $command == help ]] && continue
  {
    printf '.SS %s\n' "$command"
    # The usage line, then the summary and the options as the help sets them.
    printf '.nf\n'
    "$tool" help "$command" | escaped
    printf '.fi\n'
  } >>"$section"
done

sed -e "/^\\.\\\\\" COMMANDS\$/{r $section" -e 'd}' "$template" >"$out.tmp"
grep -q '^\.SS ' "$out.tmp" || { echo "make-tool-page.sh: no '.\\\" COMMANDS' line in $template" >&2; exit 1; }
mv "$out.tmp" "$out"
