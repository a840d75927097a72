#!/usr/bin/env bash
# Short libFuzzer runs over the viewer's own readers: the icon mask and the
# character-boundary cut of a long text.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-test/fuzz
mkdir -p "$out"
source scripts/fuzz-build.sh
fuzz_build_targets fuzz_icon_mask fuzz_text_head
mkdir -p "$out/icon-mask-corpus" "$out/text-head-corpus"
# Two 4 × 2 icons of 4 and 24 bits per pixel with their masks.
python3 - "$out/icon-mask-corpus" <<'PY'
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
printf 'a\x8f\xe6\x8f\xe6\x8f' >"$out/text-head-corpus/sjis"
printf 'ab\xe3\x81\x82\xf0\x9f\x98' >"$out/text-head-corpus/utf8"

fuzz_run_each "${VEMO_FUZZ_SECONDS:-5}" 2048 icon-mask text-head
