#!/usr/bin/env bash
# Makes docs/screenshot.png: the search window after a search in a small tree
# with Japanese names, on Xvfb (started here when no display is set).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-screenshot}
if [ ! -x "$build/bin/vemo-window-probe" ]; then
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

mkdir -p "$tree/写真/2024年" "$tree/書類" "$tree/音楽"
printf '会議の議事録\n' >"$tree/書類/議事録.txt"
printf 'メモ\n' >"$tree/書類/メモ.txt"
printf 'README\n' >"$tree/はじめにお読みください.txt"
head -c 4096 /dev/zero >"$tree/写真/2024年/旅行の写真.jpg"
head -c 300000 /dev/zero >"$tree/音楽/お気に入りの曲.wav"

if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:96
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

# The first start's look, whatever this user's settings hold.
export QT_QPA_PLATFORM=xcb XDG_CACHE_HOME="$cache" XDG_CONFIG_HOME="$cache/config" LANG=ja_JP.UTF-8
output=$(mktemp)
"$build/bin/vemo-window-probe" search-and-stay "$tree" '*' >"$output" &
probe_pid=$!
for _ in $(seq 100); do grep -q ready "$output" && break; sleep 0.1; done
mkdir -p docs
import -window root -crop 780x600+0+0 +repage docs/screenshot.png
rm -f "$output"
echo "wrote docs/screenshot.png"
