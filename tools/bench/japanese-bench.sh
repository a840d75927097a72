#!/usr/bin/env bash
# Measures what the Japanese options cost, in turns (interleave.py) on a tree
# from make_tree.py --encodings all: the width- and kana-blind contained text
# against the plain one, and reading contents in every Japanese encoding
# against UTF-8 and Shift_JIS alone, with the planted ASCII needle and with
# two Japanese ones the tree does not hold (every file read to its end): one
# with kanji, one of katakana only (no byte form of it is fixed).
# Usage: japanese-bench.sh TREE VEMO_FIND [RUNS] [OLD_VEMO_FIND]
# With OLD_VEMO_FIND (a build from before these options) its two-encoding
# pass runs in the same turns as today's reference.
set -euo pipefail
set -f # patterns are passed as they stand

here=$(cd "$(dirname "$0")" && pwd)
tree=${1:?tree}
vemo=${2:?vemo-find}
runs=${3:-5}
old=${4:-}
turns() { python3 "$here/interleave.py" "$@"; }
manifest=${tree%/}.manifest.json
[[ -d $tree ]] || python3 "$here/make_tree.py" "$tree" --files 1000000 --encodings all --large-share 0.002
planted=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["needle"])' "$manifest")
absent=(ファイル名前 ソフトウェア)

echo "tree: $tree ($(find "$tree" | wc -l) entries, $(du -sh "$tree" | cut -f1)), load: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -rlF "$planted" "$tree" >/dev/null || true # warm the caches

for needle in "$planted" "${absent[@]}"; do
    search=("$vemo" --count -r -c "$needle" '*' "$tree")
    echo "needle $needle: plain, then width- and kana-blind (the first is the reference)"
    turns "$runs" -- "${search[@]:0:1}" --fold-width --fold-kana "${search[@]:1}" -- "${search[@]}"
    echo "needle $needle: --encodings all, then utf8,cp932 (the reference)"
    if [[ -n $old ]]; then
        turns "$runs" -- "${search[@]:0:1}" --encodings all "${search[@]:1}" -- "$old" "${search[@]:1}" -- "${search[@]}"
    else
        turns "$runs" -- "${search[@]:0:1}" --encodings all "${search[@]:1}" -- "${search[@]}"
    fi
    echo "  hits: plain $("${search[@]}" 2>/dev/null), folded $("${search[@]:0:1}" --fold-width --fold-kana "${search[@]:1}" 2>/dev/null)," \
        "every encoding $("${search[@]:0:1}" --encodings all "${search[@]:1}" 2>/dev/null)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
