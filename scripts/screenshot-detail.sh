#!/usr/bin/env bash
# Makes docs/detail-page.png: the search window with its criteria panel on
# the 詳細 page, after a width- and kana-blind search that reads EUC-JP and
# JIS files too, in a small tree of texts in several encodings, on Xvfb
# (started here when no display is set).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-screenshot}
if [ ! -x "$build/bin/vemo-window-probe" ] || [ -n "${REBUILD:-}" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target vemo-window-probe
fi

tree=$(mktemp -d)
cache=$(mktemp -d)
xvfb_pid=""
probe_pid=""
cleanup() {
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tree" "$cache"
}
trap cleanup EXIT

mkdir -p "$tree/書類" "$tree/古いメール"
printf '第３回ギジロク\n' >"$tree/書類/議事録.txt"
printf '第４回 ギジロク（案）\n' | iconv -f UTF-8 -t EUC-JP >"$tree/書類/議事録_euc.txt"
printf 'Subject: ｷﾞｼﾞﾛｸ\n\nぎじろくを送ります。\n' | iconv -f UTF-8 -t CP932 >"$tree/古いメール/返信.txt"
printf 'ぎじろくの件\n' | iconv -f UTF-8 -t ISO-2022-JP >"$tree/古いメール/jis.txt"
printf 'メモ\n' >"$tree/書類/メモ.txt"

if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:95
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

export QT_QPA_PLATFORM=xcb XDG_CACHE_HOME="$cache" LANG=ja_JP.UTF-8
output=$(mktemp)
"$build/bin/vemo-window-probe" detail-page-and-stay "$tree" >"$output" &
probe_pid=$!
for _ in $(seq 100); do grep -q ready "$output" && break; sleep 0.1; done
mkdir -p docs
import -window root -crop 770x380+0+0 +repage docs/detail-page.png
rm -f "$output"
echo "wrote docs/detail-page.png"
