#!/usr/bin/env bash
# A short libFuzzer run of every fuzz target (each plugin's listing,
# extraction and ReadEntries, the LZH header reading, the command-line
# parser, the lsar listing reader, our reduce decoder, the metafile player,
# the Japanese text decoders), built with clang in build-fuzz/.
# VEMO_FUZZ_SECONDS sets the time per listing target (8 by default; the
# others get two thirds of it); findings land in build-fuzz/artifacts/.
# The seed is fixed so that a test run explores the same inputs on every
# machine; VEMO_FUZZ_SEED=0 picks a new one each time, for longer hunts.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/fuzz-build.sh
build=$fuzz_build
seconds=${VEMO_FUZZ_SECONDS:-8}
fuzz_seed=${VEMO_FUZZ_SEED:-1}
short=$(((seconds * 2 + 2) / 3))

fuzz_build_targets all

samples=/usr/share/doc/afl++-doc/afl/testcases/archives
seeds=$build/seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/doc" "$build/artifacts"
printf 'alpha\n' >"$work/a.txt"
seq 1 300 >"$work/doc/readme.txt"

# Seeds: the afl++-doc samples and one small archive of each kind made here.
seed() { # target, files...
    mkdir -p "$seeds/$1"
    local target=$1
    shift
    for f in "$@"; do [ -s "$f" ] && cp "$f" "$seeds/$target/" || true; done
}
(
    cd "$work"
    zip -q seed.zip a.txt doc/readme.txt
    7z a -tzip -mm=Deflate64 seed64.zip a.txt doc/readme.txt >/dev/null 2>&1 || true
    lha -a0o5 seed0.lzh a.txt doc/readme.txt >/dev/null 2>&1 || true
    lha -a2o7 seed2.lzh a.txt doc/readme.txt >/dev/null 2>&1 || true
    gcab -c -z seed.cab a.txt doc/readme.txt >/dev/null 2>&1 || true
    arj a -y seed.arj a.txt doc/readme.txt >/dev/null 2>&1 || true
    tar -czf seed.tgz a.txt doc
    tar -cf seed.tar a.txt doc
    gzip -c a.txt >seed.txt.gz
)
seed unzip32 "$samples/common/zip/"* "$work/seed.zip" "$work/seed64.zip"
seed unlha32 "$samples/exotic/lha/"* "$work/seed0.lzh" "$work/seed2.lzh" tests/archivers/data/lzh-methods/*.lzh
seed lzh_header tests/archivers/data/lzh-methods/*.lzh
seed cab32 "$samples/common/cab/"* "$work/seed.cab"
seed unarj32 "$samples/exotic/arj/"* "$work/seed.arj"
seed tar32 "$samples/common/gzip/"* "$samples/common/bzip2/"* "$work/seed.tgz" "$work/seed.tar" "$work/seed.txt.gz"
seed unrar32 "$samples/common/rar/"*
mkdir -p "$seeds/command_line"
printf 'x -a1 -c0 -jc1 "/My Files/a.lzh" /tmp/Temp/ doc/b.txt ' >"$seeds/command_line/lzh"
printf 'x  a.cab /tmp/ "say "hi" now" ' >"$seeds/command_line/quoted"
printf '*a*?b\naxxxbyyyb' >"$seeds/command_line/wildcard"
seed metafile tests/viewer/metafile/data/*.wmf tests/viewer/metafile/data/*.emf

status=0
run() { # target binary, seed folder, seconds
    local corpus=$build/corpus/$1 log=$build/$1.log
    mkdir -p "$corpus"
    echo "-- $1 (${3}s)"
    if "$build/$1" -seed="$fuzz_seed" -max_total_time="$3" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$1-" "$corpus" "$seeds/$2" >"$log" 2>&1; then
        grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" || true
    else
        tail -n 40 "$log"
        status=1
    fi
}
for plugin in unlha32 unzip32 cab32 unarj32 tar32 unrar32; do
    run "fuzz_list_$plugin" "$plugin" "$seconds"
    run "fuzz_extract_$plugin" "$plugin" "$short"
    run "fuzz_read_$plugin" "$plugin" "$short"
done
run fuzz_command_line command_line "$short"
run fuzz_lzh_header lzh_header "$short"
mkdir -p "$seeds/lsar_listing"
printf '{"lsarFormatVersion": 2, "lsarContents": [{"XADIndex": 0, "XADDataOffset": 39, "XADFileName": "a\\u00e9\\n"}]}' \
    >"$seeds/lsar_listing/zip"
printf '{"lsarContents": [{"XADIndex": 1, "RARSolidIndex": 1, "XADSolidObject": [{"Parts": [{"Offset": 64}]}, {"Parts": [{"Offset": 200, "InputLength": 1.5e3}]}]}]}' \
    >"$seeds/lsar_listing/rar"
run fuzz_lsar_listing lsar_listing "$short"
mkdir -p "$seeds/unreduce"
# factor 4, 9 bytes wanted; empty follower sets (192 zero bytes), then literals and a copy.
{ printf '\004\011\000'; head -c 192 /dev/zero; printf 'abc\220\003\002'; } >"$seeds/unreduce/copy"
run fuzz_unreduce unreduce "$short"
mkdir -p "$seeds/command_line_round_trip"
printf '/d/a" /x/ "x.zip\0/t/Temp\0say "hi", now' >"$seeds/command_line_round_trip/quotes"
run fuzz_command_line_round_trip command_line_round_trip "$short"
run fuzz_metafile metafile "$short"

mkdir -p "$seeds/wave_reader"
for encoding in "-b 16" "-b 8 -e unsigned-integer" "-b 24" "-e floating-point -b 32" "-e u-law" "-e a-law" \
    "-e ima-adpcm" "-e ms-adpcm"; do
    # shellcheck disable=SC2086
    sox -n -r 8000 -c 2 $encoding "$seeds/wave_reader/${encoding// /_}.wav" synth 0.02 sine 440 2>/dev/null || true
done
sox -n -r 8000 -c 1 -e gsm-full-rate "$seeds/wave_reader/gsm.wav" synth 0.05 sine 440 2>/dev/null || true
run fuzz_wave_reader wave_reader "$short"

# The Japanese text decoders, each against ICU's or Qt's.
mkdir -p "$seeds/euc_jp" "$seeds/iso_2022_jp" "$seeds/utf16"
printf '\x03\xa4\xb3\xa4\xf3\xa4\xcb\xa4\xc1\xa4\xcf\x8e\xc3\x8e\xde\x8f\xb0\xa1' >"$seeds/euc_jp/kana"
printf '\x03\x04\x24\x22\x30\x21\x02\x03\x31\x32\x33\x06\x00\x05\x02\x30\x21' >"$seeds/iso_2022_jp/sets"
printf '\xff\xfe\xe5\x65\x2c\x67\x3d\xd8\x00\xde' >"$seeds/utf16/pair"
for decoder in euc_jp iso_2022_jp utf16; do
    run "fuzz_$decoder" "$decoder" "$short"
done

# The result filter's fuzzers come with their own runner; run it here unless
# a step of its own does.
if [ -f tools/fuzz/filter/run.sh ] && ! ls scripts/test.d | grep -q filter; then
    echo "-- tools/fuzz/filter/run.sh (${short}s each)"
    bash tools/fuzz/filter/run.sh "$build/filter" "$short" || status=1
fi
exit $status
