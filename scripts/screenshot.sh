#!/usr/bin/env bash
# Makes docs/screenshot.png: the search window after a search in a small tree
# with Japanese names; and docs/detail-page.png: the criteria panel on its
# 詳細 page after a width- and kana-blind search that reads EUC-JP and JIS
# files too, in a tree of texts in several encodings. On Xvfb (started here
# when no display is set).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-screenshot}
if [ ! -x "$build/bin/vemo-window-probe" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target vemo-window-probe
fi

tree=$(mktemp -d)
texts=$(mktemp -d)
cache=$(mktemp -d)
xvfb_pid=""
probe_pid=""
cleanup() {
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tree" "$texts" "$cache"
}
trap cleanup EXIT

mkdir -p "$tree/写真/2024年" "$tree/書類" "$tree/音楽"
printf '会議の議事録\n' >"$tree/書類/議事録.txt"
printf 'メモ\n' >"$tree/書類/メモ.txt"
printf 'README\n' >"$tree/はじめにお読みください.txt"
head -c 4096 /dev/zero >"$tree/写真/2024年/旅行の写真.jpg"
head -c 300000 /dev/zero >"$tree/音楽/お気に入りの曲.wav"

mkdir -p "$texts/書類" "$texts/古いメール"
printf '第３回ギジロク\n' >"$texts/書類/議事録.txt"
printf '第４回 ギジロク（案）\n' | iconv -f UTF-8 -t EUC-JP >"$texts/書類/議事録_euc.txt"
printf 'Subject: ｷﾞｼﾞﾛｸ\n\nぎじろくを送ります。\n' | iconv -f UTF-8 -t CP932 >"$texts/古いメール/返信.txt"
printf 'ぎじろくの件\n' | iconv -f UTF-8 -t ISO-2022-JP >"$texts/古いメール/jis.txt"
printf 'メモ\n' >"$texts/書類/メモ.txt"

if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:96
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

export QT_QPA_PLATFORM=xcb XDG_CACHE_HOME="$cache" LANG=ja_JP.UTF-8
mkdir -p docs
shot() { # picture, crop, probe arguments...
    local picture=$1 crop=$2 output
    shift 2
    output=$(mktemp)
    "$build/bin/vemo-window-probe" "$@" >"$output" &
    probe_pid=$!
    for _ in $(seq 100); do grep -q ready "$output" && break; sleep 0.1; done
    import -window root -crop "$crop" +repage "$picture"
    kill "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
    probe_pid=""
    rm -f "$output"
    echo "wrote $picture"
}
shot docs/screenshot.png 780x600+0+0 search-and-stay "$tree" '*'
shot docs/detail-page.png 770x380+0+0 detail-page-and-stay "$texts"
