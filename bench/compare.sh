#!/usr/bin/env bash
# Sets whole processes side by side, as a user or a build pipeline meets them: the tool
# against what the machine does with the same bytes (wc -l, cat), its start-up against a
# plain C++ program that prints one line, and the editor's start to its first frame. Every
# pair runs in one hyperfine run, warm-up included, with the files in the page cache; the
# figures are medians of whole processes, the ratio is ours / reference.
#
#   bench/compare.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-test) must hold the release-like build of levelset-tool,
# LevelEditor and the bench targets make_largest, editor_first_frame, plain_line,
# plain_line_c and read_floor:
#   cmake --build build-test --target levelset-tool LevelEditor make_largest \
#       editor_first_frame plain_line plain_line_c read_floor
# With COMPARE_ONLY=REGEX only the rows whose text matches run, and the editor and the
# thumbnail only when "editor" or "thumbnail" matches: a quick look at a few targets.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build=${1:-$root/build-test}
runs=${2:-20}
tool="$build/src/levelset-tool"
editor="$build/src/LevelEditor"
make="$build/bench/make_largest"
firstFrame="$build/bench/editor_first_frame"
plain="$build/bench/plain_line"
plainC="$build/bench/plain_line_c"
floor="$build/bench/read_floor"
only=${COMPARE_ONLY:-}
# Whether the rows called $1 run.
wanted() { [[ -z $only || $1 =~ $only ]]; }
programs=("$tool" "$make" "$plain" "$plainC" "$floor")
wanted editor && programs+=("$editor" "$firstFrame")
for program in "${programs[@]}"; do
    if [[ ! -x $program ]]; then
        echo "missing $program: build it first (see the head of $0)" >&2
        exit 2
    fi
done
if ! command -v hyperfine > /dev/null; then
    echo "hyperfine is missing: apt-get install hyperfine (scripts/deps.sh installs it)" >&2
    exit 2
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
largest="$folder/largest.LED" # 500 levels of 100 x 100 cells, all passing, current level 500
windowLargest="$folder/window.LED" # 500 levels of 30 x 24, the most the editor window holds
"$make" tool "$largest"
"$make" editor "$windowLargest"
"$make" ours "$folder/ours.LED" # the largest levelset edited on two branches
"$make" theirs "$folder/theirs.LED"
"$make" shorter "$folder/shorter.LED" # without the last level: theirs (the largest) added it
"$make" shorter-ours "$folder/shorter-ours.LED"
"$tool" build "$largest" -o "$folder/largest.LEV" > /dev/null
"$tool" build "$largest" -o "$folder/one.LEV" --levels 1 > /dev/null
cat "$largest" "$folder/largest.LEV" "$windowLargest" > /dev/null # into the page cache

printf 'largest levelset: %s bytes, %s lines; its final levelset: %s bytes; %s runs each\n\n' \
    "$(stat -c %s "$largest")" "$(wc -l < "$largest")" "$(stat -c %s "$folder/largest.LEV")" "$runs"
# Wall: the median time of the whole process, what the user waits. CPU: the mean user and
# system time, which other load on the machine disturbs less.
printf '%-44s %9s %9s %7s %7s %7s\n' "what (ours against the reference)" "ours ms" "ref ms" \
    "ratio" "cpu" "target"

# One hyperfine run over the given commands; prints, per command, its median wall time and
# its mean CPU time in milliseconds. Extra hyperfine options may stand in $hyperfineOptions.
hyperfineOptions=()
medians() {
    hyperfine -N --warmup 3 --runs "$runs" "${hyperfineOptions[@]}" \
        --export-csv "$folder/run.csv" "$@" > "$folder/run.log" 2>&1 ||
        { cat "$folder/run.log" >&2; exit 1; }
    awk -F, 'NR > 1 { printf "%.2f %.2f ", $4 * 1000, ($5 + $6) * 1000 }' "$folder/run.csv"
}

# what, target, our command, the reference command
pair() {
    wanted "$1" || return 0
    local times
    read -r -a times <<< "$(medians "$3" "$4")"
    awk -v what="$1" -v target="$2" -v ours="${times[0]}" -v ref="${times[2]}" \
        -v oursCpu="${times[1]}" -v refCpu="${times[3]}" \
        'BEGIN { printf "%-44s %9.2f %9.2f %6.2fx %6.2fx %7s\n", what, ours, ref, ours / ref,
                 oursCpu / refCpu, target }'
}

pair "start-up: levelset-tool --help / one line" "<=1.5x" "$tool --help" "$plain"
pair "start-up: --version / a one-line C program" "<=1.3x" "$tool --version" "$plainC"
pair "start-up: verify of one level / one line" "<=1.5x" "$tool verify $folder/one.LEV" "$plain"
pair "info largest / wc -l" "<=5x" "$tool info $largest" "wc -l $largest"
pair "check largest / wc -l" "<=5x" "$tool check $largest" "wc -l $largest"
pair "check --all largest / wc -l" "<=3x" "$tool check --all $largest" "wc -l $largest"
# Any reader that holds the file and the level field (5,000,000 cells) pays this first.
pair "floor: file and field in memory / wc -l" "floor" "$floor $largest 5000000" \
    "wc -l $largest"
pair "check largest / that floor" "" "$tool check $largest" "$floor $largest 5000000"
pair "verify its final levelset / cat" "<=1.3x" "$tool verify $folder/largest.LEV" "cat $folder/largest.LEV"
pair "build largest / cat of its output" "<=4x" "$tool build $largest -o $folder/built.LEV" \
    "cat $folder/largest.LEV"
# build, like every save, syncs its file before putting it in place: the floor is writing
# those bytes durably, which dd with conv=fsync shows.
pair "build largest / dd conv=fsync of its output" "<=1.5x" \
    "$tool build $largest -o $folder/built.LEV" \
    "dd if=$folder/largest.LEV of=$folder/copy.LEV bs=4M conv=fsync status=none"

# Comparing levelsets, against reading and checking the largest one. diff and merge find
# changes, which is exit status 1 for diff: the status is not the run's failure here.
pair "textconv largest / check --all" "<=2x" "$tool textconv $largest" "$tool check --all $largest"
hyperfineOptions=(--ignore-failure)
pair "diff largest, one level edited / check --all" "<=2x" "$tool diff $largest $folder/ours.LED" \
    "$tool check --all $largest"
hyperfineOptions=()
pair "merge largest, two levels edited / check --all" "<=2x" \
    "$tool merge $largest $folder/ours.LED $folder/theirs.LED -o $folder/merged.LED" \
    "$tool check --all $largest"
pair "merge largest, a level added on one side / check --all" "<=2x" \
    "$tool merge $folder/shorter.LED $folder/shorter-ours.LED $largest -o $folder/merged.LED" \
    "$tool check --all $largest"
# merge writes its whole output and syncs it, as every save does: its floor is writing those
# bytes durably, which dd with conv=fsync shows (the same 15.5 MB as check --all reads).
if wanted "merge largest, a level added on one side / dd conv=fsync of its output"; then
    "$tool" merge "$folder/shorter.LED" "$folder/shorter-ours.LED" "$largest" \
        -o "$folder/merged.LED" 2> /dev/null
    pair "merge largest, a level added on one side / dd conv=fsync of its output" "<=1.5x" \
        "$tool merge $folder/shorter.LED $folder/shorter-ours.LED $largest -o $folder/merged.LED" \
        "dd if=$folder/merged.LED of=$folder/copy.LED bs=4M conv=fsync status=none"
fi
# review draws, with the GUI toolkit's offscreen platform.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
pair "review, two levels changed / check --all" "<=2x" \
    "$tool review $folder/ours.LED $folder/theirs.LED -o $folder/review" \
    "$tool check --all $largest"
if "$tool" check --help | grep -q -- --format; then
    hyperfineOptions=(--ignore-failure)
    pair "check --format json largest / check --all" "<=2x" \
        "$tool check --format json --all $largest" "$tool check --all $largest"
    hyperfineOptions=()
fi

# The editor: start to first frame, headless; it quits right after that frame.
if wanted editor; then
    export BRAKKEL_QUIT_AFTER_FIRST_FRAME=1
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    read -r -a times <<< "$(medians "$editor" "$firstFrame $windowLargest 500")"
    printf '\n%-44s %9s %15s %7s\n' "editor, start to first frame ($QT_QPA_PLATFORM)" "median ms" "peak memory KB" "target"
    empty=$("$editor" 2>&1 >/dev/null | awk '/first frame/ { print $(NF - 1) }')
    loaded=$("$firstFrame" "$windowLargest" 500 2>&1 >/dev/null | awk '/first frame/ { print $(NF - 1) }')
    printf '%-44s %9.2f %15s %7s\n' "empty (50 levels of 30 x 24)" "${times[0]}" "$empty" "<=150"
    printf '%-44s %9.2f %15s %7s\n' "500 levels of 30 x 24 loaded" "${times[2]}" "$loaded" "<=150"
fi
wanted thumbnail || exit 0

# The file manager's thumbnailer draws level 1 of any work file it meets. The worst legal one
# is the largest grid with every line as long as the reader takes it (67 MB): a thumbnail
# reads only what level 1 needs. Level 500 of it reads the whole file, for comparison.
hostile="$folder/hostile.LED"
awk 'BEGIN {
    ORS = "\r\n"; v = "-2147483648"; name = sprintf("%4096s", ""); gsub(/ /, "N", name)
    print "back.stp"; print "fore.stp"; print 465; print 400; print 0; print 0; print 420
    print -4; print 200; print 15; print 15; print 100; print 100; print 1; print 1; print 500
    print 1; print 10; for (i = 0; i < 21; i++) print 0; print 20
    for (i = 1; i <= 12; i++) print "Wert " i
    for (i = 0; i < 12 * 500; i++) print v
    for (i = 0; i < 500; i++) print name
    for (i = 0; i < 500 * 100 * 100; i++) print v
    print 102 }' > "$hostile"
cat "$hostile" > /dev/null
printf '\n%-44s %9s %15s %7s\n' "thumbnail of $(stat -c %s "$hostile") bytes (--size 256)" \
    "median ms" "peak memory KB" "target"
read -r -a times <<< "$(medians \
    "$tool render --level 1 --grid none --size 256 -o $folder/thumb.png $hostile" \
    "$tool render --level 500 --grid none --size 256 -o $folder/thumb.png $hostile")"
for level in 1 500; do
    peak=$(/usr/bin/time -f %M "$tool" render --level "$level" --grid none --size 256 \
        -o "$folder/thumb.png" "$hostile" 2>&1 >/dev/null | tail -1)
    if [[ $level == 1 ]]; then
        printf '%-44s %9.2f %15s %7s\n' "level 1 (the thumbnailer's)" "${times[0]}" "$peak" \
            "<1s,64MB"
    else
        printf '%-44s %9.2f %15s %7s\n' "level 500 (reads it all)" "${times[2]}" "$peak" ""
    fi
done
