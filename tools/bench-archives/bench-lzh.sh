#!/usr/bin/env bash
# Lists 1 000 small LZH archives (header levels 0, 1 and 2, methods -lh0-,
# -lh5-, -lh6- and -lh7-, made by lha) with this build's vemo-find and with
# another build's, in turns, and prints both medians and their ratio.
#   bench-lzh.sh BUILD_DIR OLD_BUILD_DIR [COUNT] [ROUNDS]
# Both builds need vemo-find and the plugins; VEMO_BENCH_CPU pins both to
# that core (taskset), so that the other load of the machine matters less.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
new=${1:?BUILD_DIR}/bin/vemo-find
old=${2:?OLD_BUILD_DIR}/bin/vemo-find
count=${3:-1000}
rounds=${4:-15}
for tool in "$new" "$old"; do
    [ -x "$tool" ] || { echo "no $tool: build vemo-find and the plugins first" >&2; exit 2; }
done
command -v lha >/dev/null || { echo "lha is missing (jlha-utils)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/src"
dir="$work/archives"
mkdir -p "$src/doc" "$dir"
printf 'alpha\n' >"$src/a.txt"
printf 'read me\n' >"$src/doc/readme.txt"
head -c 4096 /dev/urandom | base64 >"$src/doc/data.txt"

variants=()
for level in 0 1 2; do
    for method in 0 5 6 7; do
        (cd "$src" && lha "-a${level}o${method}" "$work/s-$level-$method.lzh" a.txt doc/readme.txt doc/data.txt >/dev/null)
        variants+=("$work/s-$level-$method.lzh")
    done
done
for ((i = 0; i < count; i++)); do
    cp "${variants[i % ${#variants[@]}]}" "$dir/$i.lzh"
done

pin=()
[ -n "${VEMO_BENCH_CPU:-}" ] && pin=(taskset -c "$VEMO_BENCH_CPU")
options=(--no-plain --archives lzh -r '*' "$dir")
echo "archives: $count; entries listed: new $("$new" "${options[@]}" 2>/dev/null | wc -l)," \
    "old $("$old" "${options[@]}" 2>/dev/null | wc -l)"
python3 "$here/../bench/interleave.py" "$rounds" -- "${pin[@]}" "$new" "${options[@]}" -- "${pin[@]}" "$old" "${options[@]}"
