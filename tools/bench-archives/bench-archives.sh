#!/usr/bin/env bash
# Lists 1 000 small archives of mixed kinds with vemo-find and with bsdtar -tvf
# run over the same files, and prints the two times and their ratio.
#   bench-archives.sh [BUILD_DIR] [COUNT]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
count=${2:-1000}
find_tool="$build/bin/vemo-find"
[ -x "$find_tool" ] || { echo "no $find_tool: build vemo-find and the plugins first" >&2; exit 2; }
command -v bsdtar >/dev/null || { echo "bsdtar is missing (libarchive-tools)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/src"
dir="$work/archives"
mkdir -p "$src/doc" "$dir"
printf 'alpha\n' >"$src/a.txt"
printf 'read me\n' >"$src/doc/readme.txt"
head -c 4096 /dev/urandom | base64 >"$src/doc/data.txt"

# One archive of each kind, then copies under distinct names.
(
    cd "$src"
    zip -qr "$work/s.zip" a.txt doc
    tar -cf "$work/s.tar" a.txt doc
    tar -czf "$work/s.tgz" a.txt doc
    tar -cjf "$work/s.tar.bz2" a.txt doc
    tar -cf - a.txt doc | compress -c >"$work/s.taz"
    lha -aq "$work/s.lzh" a.txt doc/readme.txt doc/data.txt >/dev/null
    gcab -cn "$work/s.cab" a.txt doc/readme.txt doc/data.txt
    arj a -y "$work/s.arj" a.txt doc/readme.txt doc/data.txt >/dev/null
)
cp /usr/share/doc/afl++-doc/afl/testcases/archives/common/rar/small_archive.rar "$work/s.rar" 2>/dev/null || true
kinds=()
for k in zip tar tgz tar.bz2 taz lzh cab arj rar; do
    [ -s "$work/s.$k" ] && kinds+=("$k")
done
for ((i = 0; i < count; i++)); do
    k=${kinds[i % ${#kinds[@]}]}
    cp "$work/s.$k" "$dir/$i.$k"
done

best_of() { # best wall time of three runs of "$@", in seconds
    local best=""
    for _ in 1 2 3; do
        local start end t
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s.%N)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
    done
    echo "$best"
}
bsdtar_all() {
    for f in "$dir"/*; do bsdtar -tvf "$f"; done
}

entries=$("$find_tool" --no-plain --archives all -r '*' "$dir" 2>/dev/null | wc -l)
ours=$(best_of "$find_tool" --no-plain --archives all -r '*' "$dir")
theirs=$(best_of bsdtar_all)
echo "archives: $count (kinds: ${kinds[*]}), entries listed by vemo-find: $entries"
echo "vemo-find: ${ours}s  bsdtar -tvf: ${theirs}s  ratio: $(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')"
