#!/usr/bin/env bash
# Runs the window benchmark: a search through the real search window against
# vemo-find --count (every entry statx'ed) on the same tree, in turns, peak
# memory per listed row, the stop latency (with and without a contained text)
# and the sort times. Usage: run-bench.sh [BUILD_DIR] [RUNS]
# VEMO_BENCH_DIR: where the trees are (made when missing); VEMO_BENCH_TREES:
# which of them are searched.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../build-list-rel}
runs=${2:-5}
work=${VEMO_BENCH_DIR:-/tmp/vemo-bench-window}
bench=$build/bin/bench-window
find_tool=$build/bin/vemo-find
# A size condition that every entry passes: the count then statx'es every
# entry, as the window's list does (a bare --count reads names alone).
count=(--count --size-mode 3 --size-min 0 -r '*')
export QT_QPA_PLATFORM=offscreen

[[ -x $bench && -x $find_tool ]] || { echo "build bench-window and vemo-find in $build first" >&2; exit 2; }
mkdir -p "$work"
[[ -d $work/tree200k ]] || python3 "$here/../bench/make_tree.py" "$work/tree200k" >/dev/null
# Other trees of that folder may stand in: VEMO_BENCH_TREES="tree200k tree1m".
read -r -a trees <<<"${VEMO_BENCH_TREES:-tree200k flat1m}"
[[ -d $work/flat1m || ${trees[*]} != *flat1m* ]] || python3 "$here/make_flat_tree.py" "$work/flat1m"

value() { sed -n "s/^$1=//p"; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

# Wall-clock milliseconds of one command.
wall_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$(( (end - start) / 100000 ))" | sed 's/.$/.&/'
}

for name in "${trees[@]}"; do
    tree=$work/$name
    find "$tree" -printf '%s %A@ %T@ %C@\n' >/dev/null  # warm the caches
    echo "== $tree ($(find "$tree" | wc -l) entries), pattern *, subfolders"
    # The machine is shared: vemo-find and the window take turns, so that
    # both meet the same load, and each round gives its own ratio.
    "$find_tool" "${count[@]}" "$tree/" >/dev/null 2>&1
    "$bench" "$tree/" >/dev/null 2>&1
    : >"$work/window.txt"
    : >"$work/find.txt"
    : >"$work/ratio.txt"
    for _ in $(seq "$runs"); do
        f=$(wall_ms "$find_tool" "${count[@]}" "$tree/")
        "$bench" "$tree/" 2>/dev/null | tee -a "$work/window.txt" >"$work/last.txt"
        w=$(value search_ms <"$work/last.txt")
        echo "$f" >>"$work/find.txt"
        python3 -c "print(round($w / $f, 3))" >>"$work/ratio.txt"
    done
    find_ms=$(median <"$work/find.txt")
    window_ms=$(value search_ms <"$work/window.txt" | median)
    walk_ms=$(value walk_ms <"$work/window.txt" | median)
    cpu_ms=$(value search_cpu_ms <"$work/window.txt" | median)
    echo "  vemo-find --count: $find_ms ms; window: $window_ms ms (walk $walk_ms ms, processor $cpu_ms ms)," \
         "ratio of medians $(python3 -c "print(round($window_ms / $find_ms, 2))"), median of the rounds' ratios $(median <"$work/ratio.txt")"
    echo "  rows $(value rows <"$work/window.txt" | head -1);" \
         "peak growth per row, everything included: $(value bytes_per_row <"$work/window.txt" | median) bytes;" \
         "longest hold of the window: $(value longest_hold_ms <"$work/window.txt" | sort -n | tail -1) ms"
done

needle=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["needle"])' "$work/tree200k.manifest.json")
for contains in "" "$needle"; do
    echo "== stop during the walk ($work/tree200k${contains:+, contained text $contains})"
    for ms in 100 300 500 700; do
        "$bench" "$work/tree200k/" --stop-after "$ms" ${contains:+--contains "$contains"} 2>/dev/null |
            awk -F= -v ms="$ms" '{v[$1]=$2} END {printf "  pressed at %d ms: walk stopped after %s ms, window idle after %s ms, %s rows\n", ms, v["stop_latency_ms"], v["stop_to_idle_ms"], v["rows"]}'
    done
done

echo "== column fitting and header clicks, 200 000 rows"
"$bench" "$work/tree200k/" --sort 2>/dev/null | grep -E '^(autosize|sort_)' | sed 's/^/  /'
