#!/usr/bin/env bash
# Measures vemo-find against find, ripgrep and grep on a tree from make_tree.py.
# Warm caches, medians of several runs, each pair side by side in one hyperfine
# run. Usage: run-bench.sh [TREE] [VEMO_FIND] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tree=${1:-/tmp/vemo-bench/tree200k}
vemo=${2:-$here/../../../build-engine-rel/bin/vemo-find}
runs=${3:-9}
small=${tree%/}-small

[[ -x $vemo ]] || { echo "no vemo-find at $vemo (build a Release tree first)" >&2; exit 2; }
[[ -d $tree ]] || python3 "$here/make_tree.py" "$tree"
[[ -d $small ]] || python3 "$here/make_tree.py" "$small" --files 20000
needle=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["needle"])' "${tree%/}.manifest.json")
planted=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["needle_files"])' "${tree%/}.manifest.json")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

medians() {
    python3 - "$1" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["median"]
for r in results:
    print(f'  {r["median"] * 1000:9.1f} ms  ({r["median"] / base:4.2f}x of first)  {r["command"]}')
PY
}

echo "tree: $tree ($(find "$tree" | wc -l) entries), vemo-find: $vemo"
# Warm the page cache and the dentry cache.
find "$tree" -printf '%s %A@ %T@ %C@\n' >/dev/null
grep -rlF "$needle" "$tree" >/dev/null || true

echo "walk: vemo-find --count -r '*' vs find -printf with size and three times"
hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$work/walk.json" \
    "$vemo --count -r * $tree" \
    "find $tree -printf %s\t%A@\t%T@\t%C@\n" >/dev/null 2>&1
medians "$work/walk.json"

echo "contained text: vemo-find -c vs rg -j1 and grep (planted in $planted files)"
hyperfine -N --style none --warmup 1 --runs "$runs" -i --export-json "$work/text.json" \
    "$vemo --count -r -c $needle * $tree" \
    "rg -uuu -j1 -l -F $needle $tree" \
    "grep -rlF $needle $tree" >/dev/null 2>&1
medians "$work/text.json"
echo "  hits: vemo-find $("$vemo" --count -r -c "$needle" '*' "$tree" 2>/dev/null)," \
     "rg $(rg -uuu -j1 -l -F "$needle" "$tree" | wc -l)," \
     "grep $(grep -rlF "$needle" "$tree" | wc -l)"

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
echo "peak memory of vemo-find --count -r '*' (KiB):" \
     "$(find "$small" | wc -l) entries: $(peak "$vemo" --count -r '*' "$small")," \
     "$(find "$tree" | wc -l) entries: $(peak "$vemo" --count -r '*' "$tree")"
