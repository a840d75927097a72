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
#
#        japanese-bench.sh --archives TREE VEMO_FIND [RUNS]
# --archive-contents over a tree of ZIP and TAR.GZ archives holding text
# (make_archive_tree.py, 2 000 archives) against ugrep -z -r -l -F, the
# number of hits of each printed.
#        japanese-bench.sh --exclude WITH WITHOUT VEMO_FIND [RUNS]
# --exclude .git over projects with large .git folders (make_git_tree.py)
# against a walk of the same projects that never had them.
set -euo pipefail
set -f # patterns are passed as they stand

here=$(cd "$(dirname "$0")" && pwd)
turns() { python3 "$here/interleave.py" "$@"; }

if [[ ${1:-} == --archives ]]; then
    tree=${2:?tree} vemo=${3:?vemo-find} runs=${4:-5}
    [[ -d $tree ]] || python3 "$here/make_archive_tree.py" "$tree"
    needle=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["needle"])' "${tree%/}.manifest.json")
    echo "tree: $tree ($(find "$tree" -type f | wc -l) archives, $(du -sh "$tree" | cut -f1)), load: $(cut -d' ' -f1-3 /proc/loadavg)"
    search=("$vemo" --count -r --no-plain --archives zip,tar --archive-contents -c "$needle" '*' "$tree")
    peer=(ugrep -z -r -l -F "$needle" "$tree")
    turns "$runs" -- "${search[@]}" -- "${peer[@]}"
    echo "  hits: vemo-find $("${search[@]}" 2>/dev/null), ugrep $("${peer[@]}" | wc -l)," \
        "planted $(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["holding"])' "${tree%/}.manifest.json")"
    exit 0
fi
if [[ ${1:-} == --exclude ]]; then
    with=${2:?tree with .git} without=${3:?tree without} vemo=${4:?vemo-find} runs=${5:-5}
    [[ -d $with ]] || python3 "$here/make_git_tree.py" "$with" "$without"
    echo "trees: $with ($(find "$with" | wc -l) entries), $without ($(find "$without" | wc -l) entries), load: $(cut -d' ' -f1-3 /proc/loadavg)"
    turns "$runs" -- "$vemo" --count -r --exclude .git '*' "$with" -- "$vemo" --count -r '*' "$without"
    echo "  listed: $("$vemo" --count -r --exclude .git '*' "$with" 2>/dev/null) with .git left out," \
        "$("$vemo" --count -r '*' "$without" 2>/dev/null) never there"
    exit 0
fi
tree=${1:?tree}
vemo=${2:?vemo-find}
runs=${3:-5}
old=${4:-}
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
