#!/usr/bin/env bash
# Measures vemo-find against fd, ripgrep and find on a tree from make_tree.py.
# Each set of commands runs in turns, round after round (interleave.py), so
# that all meet the same load on a shared machine; medians are printed with
# their ratio to the peer, the last command of each set.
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
small=${tree%/}-small
turns() { python3 "$here/interleave.py" "$@"; }

[[ -x $vemo ]] || { echo "no vemo-find at $vemo (build a Release tree first)" >&2; exit 2; }
for tool in fdfind rg; do
    command -v $tool >/dev/null || { echo "install fd-find and ripgrep (Debian) to compare" >&2; exit 2; }
done
[[ -d $tree ]] || python3 "$here/make_tree.py" "$tree"
[[ -d $small ]] || python3 "$here/make_tree.py" "$small" --files 20000
needle=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["needle"])' "${tree%/}.manifest.json")
with_old() { if [[ -n $old ]]; then echo -- "$old" "$@"; fi; }

echo "tree: $tree ($(find "$tree" | wc -l) entries), vemo-find: $vemo, load: $(cut -d' ' -f1-3 /proc/loadavg)"
find "$tree" -printf '%s %A@ %T@ %C@\n' >/dev/null # warm the caches
grep -rlF "$needle" "$tree" >/dev/null || true

echo "walk: vemo-find --count -r '*' vs fdfind -HI . (fd stats nothing) and find -printf"
# shellcheck disable=SC2046
turns "$runs" $(with_old --count -r '*' "$tree") -- "$vemo" --count -r '*' "$tree" \
    -- find "$tree" -printf '%s\t%A@\t%T@\t%C@\n' -- fdfind -HI . "$tree"
echo "walk on 2 cores (taskset -c 0,1 for both)"
# shellcheck disable=SC2046
turns "$runs" $(with_old --count -r '*' "$tree" | sed 's/^-- /-- taskset -c 0,1 /') \
    -- taskset -c 0,1 "$vemo" --count -r '*' "$tree" -- taskset -c 0,1 fdfind -HI . "$tree"
echo "name pattern: vemo-find -r '*.txt' vs fdfind -HI -g '*.txt'"
# shellcheck disable=SC2046
turns "$runs" $(with_old -r '*.txt' "$tree") -- "$vemo" -r '*.txt' "$tree" -- fdfind -HI -g '*.txt' "$tree"
echo "contained text: vemo-find -c vs rg -uuu -l -F on all cores"
# shellcheck disable=SC2046
turns "$runs" $(with_old --count -r -c "$needle" '*' "$tree") -- "$vemo" --count -r -c "$needle" '*' "$tree" \
    -- rg -uuu -l -F "$needle" "$tree"
echo "  hits: vemo-find $("$vemo" --count -r -c "$needle" '*' "$tree" 2>/dev/null)," \
     "one thread $("$vemo" --threads 1 --count -r -c "$needle" '*' "$tree" 2>/dev/null)," \
     "rg $(rg -uuu -l -F "$needle" "$tree" | wc -l)"
if [[ ${VEMO_BENCH_COLD:-0} == 1 ]]; then
    echo "cold caches: walk, then contained text"
    turns 3 --cold -- "$vemo" --count -r '*' "$tree" -- fdfind -HI . "$tree"
    turns 3 --cold -- "$vemo" --count -r -c "$needle" '*' "$tree" -- rg -uuu -l -F "$needle" "$tree"
fi

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
echo "peak memory of vemo-find --count -r '*' (KiB):" \
     "$(find "$small" | wc -l) entries: $(peak "$vemo" --count -r '*' "$small")," \
     "$(find "$tree" | wc -l) entries: $(peak "$vemo" --count -r '*' "$tree")"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
