#!/usr/bin/env bash
# A short libFuzzer run over the lossless path form and the text decoders.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-test/fuzz
mkdir -p "$out"
source scripts/fuzz-build.sh
fuzz_build_targets fuzz_path_codec
fuzzer=$fuzz_build/fuzz_path_codec
mkdir -p "$out/path-codec-corpus"
printf '\x83\x5c\x83\x74\x83\x67.txt' >"$out/path-codec-corpus/sjis"
printf 'dir/\xe6\x97\xa5/\x82' >"$out/path-codec-corpus/mixed"
log=$out/path-codec-fuzz.log
if ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -seed="${VEMO_FUZZ_SEED:-1}" -max_total_time="${VEMO_FUZZ_SECONDS:-10}" -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$out/" "$out/path-codec-corpus" >"$log" 2>&1; then
    tail -n 1 "$log"
else
    tail -n 40 "$log"
    exit 1
fi
