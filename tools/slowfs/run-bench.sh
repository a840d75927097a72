#!/usr/bin/env bash
# The walk over a slow disk: vemo-slowfs mounts TREE with a delay added to
# every lookup, attribute read and folder read, and vemo-find (reading ahead,
# and on one thread), fd (with and without a stat per entry), find and rg
# search it in turns, with the output sent to /dev/null.
# Usage: run-bench.sh TREE BUILD_DIR [RUNS] [DELAY_US]   (needs /dev/fuse)
set -euo pipefail
set -f

here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$1" && pwd)
build=$2
runs=${3:-3}
delay=${4:-1000}
vemo=$build/bin/vemo-find
slowfs=$build/bin/vemo-slowfs
[[ -x $vemo && -x $slowfs ]] || { echo "build vemo-find and vemo-slowfs in $build first" >&2; exit 2; }
needle=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["needle"])' "${tree%/}.manifest.json")

mount=$(mktemp -d)
"$slowfs" "$tree" "$mount" --delay-us "$delay"
trap 'fusermount3 -u "$mount"; rmdir "$mount"' EXIT
# Nothing is cached through the mount: no round is spent warming up.
turns() { local runs=$1; shift; python3 "$here/../bench/interleave.py" "$runs" --no-warmup "$@"; }

echo "tree: $tree ($(find "$tree" | wc -l) entries) through vemo-slowfs, ${delay} us per call;" \
     "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "listing with a stat per entry"
turns "$runs" --devnull -- "$vemo" -r '*' "$mount" -- find "$mount" -printf '%s %A@ %T@ %C@\n' \
    -- fdfind -HI --changed-before 2100-01-01 . "$mount"
echo "names alone"
turns "$runs" --devnull -- "$vemo" --count -r '*' "$mount" -- find "$mount" -- fdfind -HI . "$mount"
echo "contained text"
turns "$runs" --devnull -- "$vemo" -r -c "$needle" '*' "$mount" -- rg -uuu -l -F "$needle" "$mount"
if [[ ${VEMO_BENCH_ONE_THREAD:-0} == 1 ]]; then
    echo "the same walk on one thread, as before it read ahead"
    turns 1 --devnull -- "$vemo" --threads 1 -r '*' "$mount" -- "$vemo" -r '*' "$mount"
fi
