#!/usr/bin/env bash
# Sets the editor's save and load of the largest levelset (500 levels of 100 x 100 cells,
# five million lines) beside what the machine does with the same file: counting its
# lines (wc -l) and reading it (cat > /dev/null). Every figure is the best of RUNS runs
# with the file in the page cache. wc and cat are wall-clock times of the whole process
# (starting one costs about a millisecond); load and save are timed inside the driver
# around the editor's own calls: load reads, parses and puts the file into a store that
# has the level field of its size already, as the editor's has; save formats, writes,
# syncs and renames.
#
#   bench/compare-io.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-5}
driver="$build/bench/workfile_io"
if [[ ! -x $driver ]]; then
    echo "build the driver first: cmake --build $build --target workfile_io" >&2
    exit 2
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
file="$folder/largest.LED"

now() { date +%s%N; }

# Best wall-clock milliseconds of a command over the runs.
best_wall() {
    local best=""
    for ((i = 0; i < runs; i++)); do
        local start end
        start=$(now)
        "$@" > /dev/null
        end=$(now)
        local ms=$(((end - start) / 1000))
        if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

# Best in-process milliseconds the driver reports.
best_driver() {
    local best=""
    for ((i = 0; i < runs; i++)); do
        local ms
        ms=$("$driver" "$1" "$file" | awk '{ print $2 }')
        if [[ -z $best ]] || awk -v a="$ms" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$ms
        fi
    done
    echo "$best"
}

save_ms=$(best_driver save)
bytes=$(stat -c %s "$file")
lines=$(wc -l < "$file")
cat "$file" > /dev/null # into the page cache

wc_ms=$(best_wall wc -l "$file")
cat_ms=$(best_wall sh -c "cat '$file' > /dev/null")
load_ms=$(best_driver load)

printf 'file: %s bytes, %s lines, best of %s runs\n' "$bytes" "$lines" "$runs"
printf '%-16s %10s %10s\n' "" "ms" "MB/s"
for row in "wc -l:$wc_ms" "cat >/dev/null:$cat_ms" "load:$load_ms" "save:$save_ms"; do
    name=${row%%:*}
    ms=${row#*:}
    awk -v n="$name" -v ms="$ms" -v b="$bytes" \
        'BEGIN { printf "%-16s %10.1f %10.0f\n", n, ms, b / 1e6 / (ms / 1e3) }'
done
