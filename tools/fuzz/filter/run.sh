#!/usr/bin/env bash
# Briefly runs the result-filter fuzzers (contained text, name pattern), built
# by tools/fuzz/CMakeLists.txt. Usage: tools/fuzz/filter/run.sh [OUT] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../../.."
out=${1:-build-test/fuzz/filter}
seconds=${2:-${VEMO_FUZZ_SECONDS:-10}}
mkdir -p "$out"
source scripts/fuzz-build.sh
fuzz_build_targets fuzz_contained_text fuzz_name_pattern
mkdir -p "$out/contained-text-corpus" "$out/name-pattern-corpus"
printf '\x03\x02\x95\x5c\x83\x5c\x95\x5cx\\' >"$out/contained-text-corpus/sjis-trail"
printf '\x00\x03\xe6\x97\xa5\xe6\x97\xa5\xe6\x9c\xac' >"$out/contained-text-corpus/utf8"
printf '*a*a*b\0aaaaab' >"$out/name-pattern-corpus/stars"
printf '[!a-c]#?[x\0d1y[x' >"$out/name-pattern-corpus/lists"
# Stars apart once made the oracle backtrack for minutes.
printf '*a*?*a*?*a*?*a*b\0aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' >"$out/name-pattern-corpus/backtracking"
fuzz_run_each "$seconds" 4096 contained-text name-pattern
