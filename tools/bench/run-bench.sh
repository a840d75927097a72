#!/usr/bin/env bash
# Measures vemo-find against fd, ripgrep and find on a tree from make_tree.py.
# Each set of commands runs in turns, round after round (interleave.py), so
# that all meet the same load on a shared machine; medians are printed with
# their spread and their ratio to the peer, the last command of each set.
# Output goes to /dev/null, as "> /dev/null" sends it.
# Usage: run-bench.sh [TREE] [VEMO_FIND] [RUNS] [OLD_VEMO_FIND]
# With OLD_VEMO_FIND (a build of an earlier commit) it runs first in each set.
# VEMO_BENCH_COLD=1 also runs the walk and the contained text with the page,
# dentry and inode caches dropped before every run (needs root).
set -euo pipefail
set -f # patterns are passed as they stand

here=$(cd "$(dirname "$0")" && pwd)
tree=${1:-/tmp/vemo-bench/tree200k}
vemo=${2:-$here/../../../build-engine-rel/bin/vemo-find}
runs=${3:-7}
old=${4:-}
turns() { python3 "$here/interleave.py" "$@"; }

[[ -x $vemo ]] || { echo "no vemo-find at $vemo (build a Release tree first)" >&2; exit 2; }
for tool in fdfind rg; do
    command -v $tool >/dev/null || { echo "install fd-find and ripgrep (Debian) to compare" >&2; exit 2; }
done
[[ -d $tree ]] || python3 "$here/make_tree.py" "$tree"
needle=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["needle"])' "${tree%/}.manifest.json")
japanese=日本語 # in the tree's UTF-8 and Shift_JIS texts alike
with_old() { if [[ -n $old ]]; then echo -- "$@" "$old" "${vemo_args[@]}"; fi; }

echo "tree: $tree ($(find "$tree" | wc -l) entries), vemo-find: $vemo, load: $(cut -d' ' -f1-3 /proc/loadavg)"
find "$tree" -printf '%s %A@ %T@ %C@\n' >/dev/null # warm the caches
grep -rlF "$needle" "$tree" >/dev/null || true

for cores in all 2; do
    pin=()
    [[ $cores == 2 ]] && pin=(taskset -c 0,1)
    echo "== $cores cores"
    echo "listing: vemo-find -r '*' vs fdfind -HI --changed-before (both stat every entry), then vs fdfind -HI ."
    vemo_args=(-r '*' "$tree")
    # shellcheck disable=SC2046
    turns "$runs" --devnull $(with_old "${pin[@]}") -- "${pin[@]}" "$vemo" -r '*' "$tree" \
        -- "${pin[@]}" fdfind -HI --changed-before 2100-01-01 . "$tree"
    turns "$runs" --devnull -- "${pin[@]}" "$vemo" -r '*' "$tree" -- "${pin[@]}" fdfind -HI . "$tree"
    echo "name pattern: vemo-find -r '*.txt' vs fdfind -HI -g '*.txt'"
    turns "$runs" --devnull -- "${pin[@]}" "$vemo" -r '*.txt' "$tree" -- "${pin[@]}" fdfind -HI -g '*.txt' "$tree"
    echo "contained text: vemo-find -r -c vs rg -uuu -l -F"
    vemo_args=(-r -c "$needle" '*' "$tree")
    # shellcheck disable=SC2046
    turns "$runs" --devnull $(with_old "${pin[@]}") -- "${pin[@]}" "$vemo" -r -c "$needle" '*' "$tree" \
        -- "${pin[@]}" rg -uuu -l -F "$needle" "$tree"
done
echo "  hits: vemo-find $("$vemo" --count -r -c "$needle" '*' "$tree" 2>/dev/null)," \
     "one thread $("$vemo" --threads 1 --count -r -c "$needle" '*' "$tree" 2>/dev/null)," \
     "rg $(rg -uuu -l -F "$needle" "$tree" | wc -l)"
echo "UTF-8 and Shift_JIS in one pass: vemo-find -c $japanese vs rg run for each encoding"
turns "$runs" --devnull -- "$vemo" -r -c "$japanese" '*' "$tree" \
    -- sh -c 'rg -uuu -l -F "$0" "$1"; rg -uuu -l -F -E shift_jis "$0" "$1"' "$japanese" "$tree"
echo "  hits: vemo-find $("$vemo" --count -r -c "$japanese" '*' "$tree" 2>/dev/null)," \
     "rg $( (rg -uuu -l -F "$japanese" "$tree"; rg -uuu -l -F -E shift_jis "$japanese" "$tree") | sort -u | wc -l)"
if [[ ${VEMO_BENCH_COLD:-0} == 1 ]]; then
    echo "cold caches: listing, then contained text"
    turns 3 --cold --devnull -- "$vemo" -r '*' "$tree" -- fdfind -HI --changed-before 2100-01-01 . "$tree"
    turns 3 --cold --devnull -- "$vemo" -r -c "$needle" '*' "$tree" -- rg -uuu -l -F "$needle" "$tree"
fi

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
echo "peak memory (KiB): vemo-find -r '*' $(peak "$vemo" -r '*' "$tree"), --count $(peak "$vemo" --count -r '*' "$tree")," \
     "fdfind $(peak fdfind -HI --changed-before 2100-01-01 . "$tree")"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
