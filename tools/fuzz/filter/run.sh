#!/usr/bin/env bash
# Briefly runs the result-filter fuzzers (contained text, with foldings and
# encodings, and name pattern), built
# by tools/fuzz/CMakeLists.txt. Usage: tools/fuzz/filter/run.sh [OUT] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../../.."
out=${1:-build-test/fuzz/filter}
seconds=${2:-${VEMO_FUZZ_SECONDS:-10}}
mkdir -p "$out"
source scripts/fuzz-build.sh
fuzz_build_targets fuzz_contained_text fuzz_folding_matcher fuzz_name_pattern
mkdir -p "$out/contained-text-corpus" "$out/folding-matcher-corpus" "$out/name-pattern-corpus"
printf '\x03\x02\x95\x5c\x83\x5c\x95\x5cx\\' >"$out/contained-text-corpus/sjis-trail"
printf '\x00\x03\xe6\x97\xa5\xe6\x97\xa5\xe6\x9c\xac' >"$out/contained-text-corpus/utf8"
# block, foldings, encodings (0: all), needle length, needle, content
printf '\x05\x03\x00\x06\xef\xbe\x83\xef\xbe\x9e\xa5\xc7\xa1\xbc\xa5\xbf' >"$out/folding-matcher-corpus/euc-kana"
printf '\x02\x01\x00\x03ABC\x1b$B#A#B#C\x1b(B' >"$out/folding-matcher-corpus/jis-width"
printf '\x01\x04\x00\x02ab\xff\xfeA\x00B\x00' >"$out/folding-matcher-corpus/utf16-case"
printf '\x03\x01\x03\x02\x81\x5f\x95\x5c\x83\x5c\\' >"$out/folding-matcher-corpus/sjis-trail"
printf '*a*a*b\0aaaaab' >"$out/name-pattern-corpus/stars"
printf '[!a-c]#?[x\0d1y[x' >"$out/name-pattern-corpus/lists"
printf '\xef\xbe\x83\xef\xbe\x9e*\0\xe3\x81\xa7\xe3\x83\xbc\0\x03' >"$out/name-pattern-corpus/folded"
# Stars apart once made the oracle backtrack for minutes.
printf '*a*?*a*?*a*?*a*b\0aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' >"$out/name-pattern-corpus/backtracking"
fuzz_run_each "$seconds" 4096 contained-text folding-matcher name-pattern
