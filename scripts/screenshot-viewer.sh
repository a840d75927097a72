#!/usr/bin/env bash
# Makes docs/viewer-*.png: the viewer showing a picture, a metafile, a
# Japanese text file and the information panel, on Xvfb (started here when
# no display is set).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-screenshot}
if [ ! -x "$build/bin/vemo-viewer-probe" ] || [ -n "${REBUILD:-}" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target vemo-viewer-probe
fi

samples=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$samples"
}
trap cleanup EXIT

convert logo: -resize 40% "$samples/写真.jpg"
cp tests/viewer/metafile/data/ja_sjis.wmf "$samples/図面.wmf"
printf '%s\n' '検索結果の一覧から選んだファイルを、' 'このビューワで表示します。' '' \
    '  テキスト: UTF-8 と Shift_JIS' '  画像: BMP, ICO, JPG, GIF, WMF, EMF' '  音声と動画: WAV, AVI' |
    iconv -f UTF-8 -t CP932 >"$samples/はじめに.txt"
printf '%%PDF-1.4\n' >"$samples/報告書.pdf"

if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:97
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

export QT_QPA_PLATFORM=xcb LANG=ja_JP.UTF-8
mkdir -p docs
shots=(docs/viewer-picture.png "$samples/写真.jpg" docs/viewer-metafile.png "$samples/図面.wmf"
       docs/viewer-text.png "$samples/はじめに.txt" docs/viewer-info.png "$samples/報告書.pdf")
timeout 60 "$build/bin/vemo-viewer-probe" 400 280 "${shots[@]}"
