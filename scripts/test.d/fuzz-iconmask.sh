#!/usr/bin/env bash
# A short libFuzzer run over the viewer's icon mask reader.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-test/fuzz
mkdir -p "$out"
fuzzer=$out/icon-mask-fuzz
sources=(tools/fuzz/viewer/IconMaskFuzz.cpp src/viewer/IconMask.cpp)
stale=0
for src in "${sources[@]}" src/viewer/IconMask.h; do
    [ "$src" -nt "$fuzzer" ] && stale=1
done
if [ ! -x "$fuzzer" ] || [ $stale -eq 1 ]; then
    clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -Isrc/viewer "${sources[@]}" $(pkg-config --cflags --libs Qt6Gui) -o "$fuzzer"
fi
corpus=$out/icon-mask-corpus
mkdir -p "$corpus"
# Two 4 × 2 icons of 4 and 24 bits per pixel with their masks.
python3 - "$corpus" <<'PY'
import struct, sys
def icon(bits, colours):
    w, h = 4, 2
    header = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, bits, 0, 0, 0, 0, colours, 0)
    stride = (w * bits + 31) // 32 * 4
    data = header + b'\x10\x20\x30\x00' * colours + b'\x55' * stride * h + b'\x90\x00\x00\x00' * h
    entry = struct.pack('<BBBBHHII', w, h, colours, 0, 1, bits, len(data), 22)
    return struct.pack('<HHH', 0, 1, 1) + entry + data
open(sys.argv[1] + '/four', 'wb').write(icon(4, 16))
open(sys.argv[1] + '/true', 'wb').write(icon(24, 0))
PY
log=$out/icon-mask-fuzz.log
if ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -seed="${VEMO_FUZZ_SEED:-1}" -max_total_time="${VEMO_FUZZ_SECONDS:-5}" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/icon-mask-" "$corpus" >"$log" 2>&1; then
    tail -n 1 "$log"
else
    tail -n 40 "$log"
    exit 1
fi
