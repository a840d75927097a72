#!/usr/bin/env bash
# A long libFuzzer campaign: every target of tools/fuzz for SECONDS each, at
# most PARALLEL at a time, each from a fresh random seed and an empty corpus
# of its own, started from the seeds the short runs of ./test make.
#
#   VEMO_FUZZ_BUILD=DIR VEMO_FUZZ_SECONDS=1 VEMO_FUZZ_SEED=1 bash scripts/test.d/fuzz.sh  # targets, seeds
#   tools/fuzz/campaign.sh DIR OUT [SECONDS] [PARALLEL] [TARGET...]
#
# The path-codec, icon-mask and text-head seeds come from build-test/fuzz
# (./test writes them). Prints one line per target (seed, executions, corpus,
# peak memory, result); logs and findings land in OUT.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "$1" && pwd)
out=$2
seconds=${3:-600}
parallel=${4:-4}
shift $(($# < 4 ? $# : 4))
mkdir -p "$out/artifacts" "$out/corpus"

targets=()
for plugin in unlha32 unzip32 cab32 unarj32 tar32 unrar32; do
    for kind in list extract read; do targets+=("fuzz_${kind}_$plugin:$build/seeds/$plugin:2048"); done
done
for name in command_line lzh_header lsar_listing unreduce command_line_round_trip metafile wave_reader \
    euc_jp iso_2022_jp utf16; do
    targets+=("fuzz_$name:$build/seeds/$name:2048")
done
for stem in contained-text folding-matcher name-pattern; do
    targets+=("fuzz_${stem//-/_}:$build/filter/$stem-corpus:4096")
done
targets+=("fuzz_path_codec:build-test/fuzz/path-codec-corpus:4096")
for stem in icon-mask text-head; do targets+=("fuzz_${stem//-/_}:build-test/fuzz/$stem-corpus:2048"); done

wanted() { # target, the targets asked for (none: all)
    [ $# -eq 1 ] && return 0
    local name
    for name in "${@:2}"; do [ "$name" = "$1" ] && return 0; done
    return 1
}

run_one() { # target, seed folder, rss_mb
    local target=$1 seeds=$2 rss=$3 seed log=$out/$1.log status
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    mkdir -p "$out/corpus/$target"
    [ -d "$seeds" ] || seeds=
    ASAN_OPTIONS=detect_leaks=0 "$build/$target" -seed="$seed" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb="$rss" -print_final_stats=1 -artifact_prefix="$out/artifacts/$target-" \
        "$out/corpus/$target" ${seeds:+"$seeds"} >"$log" 2>&1
    status=$?
    local runs corpus peak
    runs=$(grep -oP '^stat::number_of_executed_units: *\K[0-9]+' "$log")
    corpus=$(find "$out/corpus/$target" -type f | wc -l)
    peak=$(grep -oP '^stat::peak_rss_mb: *\K[0-9]+' "$log")
    printf '%-34s seed %-10s status %d executions %-10s corpus %-6s peak %s MB %s\n' "$target" "$seed" "$status" \
        "${runs:-?}" "$corpus" "${peak:-?}" "$(grep -m1 -oE 'ERROR: libFuzzer: [a-z-]+|SUMMARY: [A-Za-z]+Sanitizer: [^ ]+' "$log")"
}

running=0
for entry in "${targets[@]}"; do
    IFS=: read -r target seeds rss <<<"$entry"
    wanted "$target" "$@" || continue
    if [ "$running" -ge "$parallel" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_one "$target" "$seeds" "$rss" &
    running=$((running + 1))
done
wait
