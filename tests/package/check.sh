#!/usr/bin/env bash
# Checks of the Debian package, as a user installing it meets it. `build` makes the package
# with cpack and unpacks it with dpkg-deb -x into a root of its own; every other step looks at
# that root (ctest runs `build` first, as the fixture of the others).
#
# Usage: check.sh STEP BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
step=$1
build=$(cd "$2" && pwd)
source=$(cd "$3" && pwd)
version=$4
package_dir=$build/package
root=$package_dir/root
fixtures=$source/tests/fixtures
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
the_package() {
  local debs=("$package_dir"/brakkel-level-editor_*.deb)
  [ -f "${debs[0]}" ] || fail "no package in $package_dir; run the build step first"
  echo "${debs[0]}"
}
# A copy of a fixture under another name, in the scratch folder.
fixture_as() {
  cp "$fixtures/$1" "$scratch/$2"
  echo "$scratch/$2"
}

step_build() {
  rm -rf "$package_dir"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$package_dir" >"$scratch/cpack.log" ||
    { cat "$scratch/cpack.log"; fail "cpack"; }
  local deb
  deb=$(the_package)
  dpkg-deb -x "$deb" "$root"
  echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
  dpkg-deb -f "$deb" Installed-Size Depends
}

step_lintian() {
  # Overridden tags (each with its reason in packaging/debian/lintian-overrides) do not count.
  lintian --fail-on error,warning --display-level '>=warning' "$(the_package)"
}

step_validators() {
  local desktop=$root/usr/share/applications/org.brakkel.LevelEditor.desktop
  local out
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate reports: $out"
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.brakkel.LevelEditor.metainfo.xml"
}

step_mime() {
  local data=$scratch/share
  mkdir -p "$data/mime/packages"
  cp "$root"/usr/share/mime/packages/*.xml "$data/mime/packages/"
  update-mime-database "$data/mime" 2>"$scratch/update.log" ||
    fail "update-mime-database: $(cat "$scratch/update.log")"
  local cases=(
    "small.LED|Wald.LED|application/x-brakkel-work"
    "small.LED|wald.led|application/x-brakkel-work"
    "small.SLV|Eins.SLV|application/x-brakkel-level"
    "small.SLV|eins.slv|application/x-brakkel-level"
    "small.LED|Wald.LEV|application/x-brakkel-levelset"
    "small.LED|wald.lev|application/x-brakkel-levelset"
  )
  local c fixture name expected file found
  for c in "${cases[@]}"; do
    IFS='|' read -r fixture name expected <<<"$c"
    file=$(fixture_as "$fixture" "$name")
    # The plain desktop-neutral lookup, over the shared-mime-info database only.
    found=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
      XDG_DATA_HOME="$scratch/nothing" XDG_DATA_DIRS="$data:/usr/share" \
      xdg-mime query filetype "$file")
    [ "$found" = "$expected" ] || fail "$name: $found, not $expected"
    echo "$name: $found"
  done
}

# The Exec line of an installed thumbnailer entry, with its fields filled in.
thumbnailer_command() {
  local entry=$1 size=$2 input=$3 output=$4
  local exec
  exec=$(sed -n 's/^Exec=//p' "$root/usr/share/thumbnailers/$entry")
  exec=${exec//%s/$size}
  exec=${exec//%i/$input}
  echo "${exec//%o/$output}"
}
size_of() { identify -format '%wx%h' "$1"; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

step_thumbnailer() {
  export PATH=$root/usr/bin:$PATH QT_QPA_PLATFORM=
  unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
  local cases=(
    "brakkel-work.thumbnailer|small.LED|Wald.LED|--level 1"
    "brakkel-level.thumbnailer|small.SLV|Eins.slv|"
  )
  local c entry fixture name level input full
  for c in "${cases[@]}"; do
    IFS='|' read -r entry fixture name level <<<"$c"
    input=$(fixture_as "$fixture" "$name")
    # shellcheck disable=SC2086
    levelset-tool render "$input" $level --grid none -o "$scratch/full.png" >/dev/null
    full=$(size_of "$scratch/full.png")
    local width=${full%x*} height=${full#*x}
    local native=$((width > height ? width : height))
    for size in 128 "$native" 256; do
      rm -f "$scratch/thumb.png"
      # shellcheck disable=SC2046
      timeout 20 $(thumbnailer_command "$entry" "$size" "$input" "$scratch/thumb.png") >/dev/null
      local got
      got=$(size_of "$scratch/thumb.png")
      local long=$((${got%x*} > ${got#*x} ? ${got%x*} : ${got#*x}))
      [ "$long" = "$size" ] || fail "$name at $size: $got"
      if [ "$size" = "$native" ]; then
        # At the drawing's own size the thumbnail is render's drawing, pixel for pixel.
        [ "$(differing_pixels "$scratch/thumb.png" "$scratch/full.png")" = 0 ] ||
          fail "$name at $size differs from render"
      else
        # Scaled: close to render's drawing scaled by another program.
        convert "$scratch/full.png" -resize "${got}!" "$scratch/scaled.png"
        local error
        error=$(compare -metric RMSE "$scratch/thumb.png" "$scratch/scaled.png" null: 2>&1 |
          sed 's/.*(\(.*\))/\1/' || true)
        awk -v e="$error" 'BEGIN { exit !(e < 0.08) }' ||
          fail "$name at $size: RMSE $error against render scaled"
      fi
      echo "$name at $size: $got"
    done
  done

  # Damaged files: an error status, no picture, no crash, no hang.
  printf '1O\r\n' >"$scratch/bad.SLV"
  head -c 200 "$fixtures/small.LED" >"$scratch/cut.LED"
  printf '\0\1\2garbage' >"$scratch/binary.LED"
  head -c 40 "$fixtures/small.SLV" >"$scratch/cut.SLV"
  local bad status
  for bad in bad.SLV cut.LED binary.LED cut.SLV; do
    case $bad in *.SLV) entry=brakkel-level.thumbnailer ;; *) entry=brakkel-work.thumbnailer ;; esac
    rm -f "$scratch/thumb.png"
    status=0
    # shellcheck disable=SC2046
    timeout 20 $(thumbnailer_command "$entry" 128 "$scratch/$bad" "$scratch/thumb.png") \
      >/dev/null 2>"$scratch/err" || status=$?
    [ "$status" -ne 0 ] && [ "$status" -lt 124 ] || fail "$bad: exit status $status"
    [ ! -e "$scratch/thumb.png" ] || fail "$bad: a thumbnail was written"
    echo "$bad: status $status, $(head -1 "$scratch/err")"
  done
}

step_man() {
  local page
  for page in "$root"/usr/share/man/man1/*.1.gz; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$scratch/page" 2>"$scratch/warnings"
    [ ! -s "$scratch/warnings" ] || fail "$(basename "$page"): $(cat "$scratch/warnings")"
    grep -q '^NAME' "$scratch/page" || fail "$(basename "$page") renders no NAME section"
    echo "$(basename "$page"): $(wc -l <"$scratch/page") lines, no warnings"
  done
}

# The README and its pictures as the Debian way has documentation, and a page of
# levelset-tool that names every command its help lists.
step_docs() {
  local doc=$root/usr/share/doc/brakkel-level-editor
  [ -f "$doc/README.md" ] || fail "no README.md in $doc: $(ls -A "$doc")"
  cmp -s "$doc/README.md" "$source/README.md" || fail "the installed README is not the source's"
  local picture
  for picture in $(grep -o 'docs/[a-z0-9-]*\.png' "$source/README.md" | sort -u); do
    [ -f "$doc/$picture" ] || fail "README shows $picture, which is not installed"
  done
  LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/usr/share/man/man1/levelset-tool.1.gz" >"$scratch/page"
  local commands c
  commands=$("$root/usr/bin/levelset-tool" help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\).*/\1/p')
  for c in $commands; do
    grep -q -E "(^| )levelset-tool $c( |$)|^ +$c\$" "$scratch/page" ||
      fail "man levelset-tool does not name the command $c"
  done
  for c in diff textconv merge unpack; do
    [[ " $(echo $commands) " == *" $c "* ]] || fail "the help lists no $c"
  done
  echo "README.md and $(ls "$doc/docs" | wc -l) pictures in $doc; man levelset-tool names: $(echo $commands)"
}

step_versions() {
  local out
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
  out=$("$root/usr/bin/LevelEditor" --version)
  [ "$out" = "LevelEditor $version" ] || fail "LevelEditor --version: $out"
  out=$("$root/usr/bin/levelset-tool" --version)
  [ "$out" = "levelset-tool $version" ] || fail "levelset-tool --version: $out"
  # Without a display: the help needs none.
  "$root/usr/bin/LevelEditor" --help | grep -q '^Usage: LevelEditor' || fail "LevelEditor --help"
  echo "both programs: $version"
}

# What bash offers after the words given (the last one is the word being completed).
complete_words() {
  (
    cd "$scratch"
    PATH=$root/usr/bin:$PATH
    # shellcheck disable=SC1091
    source "$root/usr/share/bash-completion/completions/levelset-tool"
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _levelset_tool
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
  )
}

step_completion() {
  touch "$scratch/Wald.LED" "$scratch/eins.slv" "$scratch/Wald.LEV" "$scratch/notes.txt"
  mkdir "$scratch/Levels"
  local commands
  commands=$("$root/usr/bin/levelset-tool" help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\).*/\1/p' |
    sort | tr '\n' ' ')
  local cases=(
    "levelset-tool||$(printf '%s\n' $commands --help --version | sort | tr '\n' ' ')"
    "levelset-tool|ve|verify "
    "levelset-tool|help|r|render review "
    "levelset-tool|render|--le|--level --levels "
    "levelset-tool|render|x.LED|--grid||big none small "
    "levelset-tool|check||Levels Wald.LED "
    "levelset-tool|render||Levels Wald.LED Wald.LEV eins.slv "
    "levelset-tool|verify||Levels Wald.LEV "
  )
  local c parts words expected got
  for c in "${cases[@]}"; do
    IFS='|' read -r -a parts <<<"$c"
    expected=${parts[-1]}
    words=("${parts[@]:0:${#parts[@]}-1}")
    got=$(complete_words "${words[@]}")
    [ "$got" = "$expected" ] || fail "completing '${c%|*}': '$got', not '$expected'"
    echo "${c%|*}: $got"
  done
  # Every command of the tool's help is offered, whichever were added since.
  for c in info check build verify render; do
    [[ " $commands " == *" $c "* ]] || fail "the help lists no $c"
  done
}

# The unpacked editor on a private X display, with a home and XDG folders of its own: the work
# folders appear under the data folder, and Quit (Ctrl+Q) writes LASTWORK.LED there. No window
# manager: it would frame the windows while they are looked for.
step_first_start() {
  local home=$scratch/home
  mkdir -p "$home" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  exec 5>"$scratch/display"
  # -noreset: no reset when the probe below leaves as the last client, refusing the editor.
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
  pids=($!) # global: the exit trap ends them
  trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$scratch"' EXIT
  local n
  for n in $(seq 100); do
    [ "$(wc -l <"$scratch/display")" -ge 1 ] && break
    sleep 0.1
  done
  export DISPLAY=:$(head -1 "$scratch/display")
  for n in $(seq 101); do
    xdpyinfo >/dev/null 2>&1 && break
    ((n <= 100)) || fail "no X server on $DISPLAY: $(cat "$scratch/xvfb.log")"
    sleep 0.1
  done
  local data=$scratch/data
  env -u QT_QPA_PLATFORM HOME="$home" XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state" \
    XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=xcb \
    "$root/usr/bin/LevelEditor" >"$scratch/editor.log" 2>&1 &
  local editor=$!
  pids+=("$editor")
  local window=
  for n in $(seq 300); do
    window=$(xdotool search --onlyvisible --class '^LevelEditor$' 2>/dev/null | tail -1 || true)
    [ -z "$window" ] || break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no editor window on $DISPLAY (editor $(kill -0 "$editor" 2>&1 &&
    echo running || echo ended)); $(cat "$scratch/editor.log"); windows: $(xwininfo -root -tree |
    grep -i -e level -e brakkel | head -5)"
  local work=$data/LevelEditor/LevelsInProgress
  [ -d "$work" ] && [ -d "$data/LevelEditor/Levels" ] ||
    fail "no work folders under $data: $(find "$scratch" -maxdepth 4)"
  # Ctrl+Q to an editor window given the focus (no window manager: the X server's own
  # focus), until the editor ends.
  for n in $(seq 50); do
    kill -0 "$editor" 2>/dev/null || break
    xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
    xdotool key ctrl+q
    sleep 0.2
  done
  wait "$editor" || fail "the editor ended with status $?; $(cat "$scratch/editor.log")"
  [ -f "$work/LASTWORK.LED" ] || fail "no LASTWORK.LED in $work: $(ls -A "$work")"
  [ -z "$(ls -A "$root/usr/bin" | grep -v -e '^LevelEditor$' -e '^levelset-tool$')" ] ||
    fail "files appeared beside the program: $(ls -A "$root/usr/bin")"
  echo "work folders under $data/LevelEditor; LASTWORK.LED $(stat -c %s "$work/LASTWORK.LED") bytes"
}

"step_${step//-/_}"
