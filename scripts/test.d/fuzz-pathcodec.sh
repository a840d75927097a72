#!/usr/bin/env bash
# A short libFuzzer run over the lossless path form and the text decoders.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-test/fuzz
mkdir -p "$out"
source scripts/fuzz-build.sh
fuzz_build_targets fuzz_path_codec
mkdir -p "$out/path-codec-corpus"
printf '\x83\x5c\x83\x74\x83\x67.txt' >"$out/path-codec-corpus/sjis"
printf 'dir/\xe6\x97\xa5/\x82' >"$out/path-codec-corpus/mixed"
fuzz_run_each "${VEMO_FUZZ_SECONDS:-10}" 4096 path-codec
