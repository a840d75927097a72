#!/usr/bin/env bash
# Makes docs/screenshot.png (the search window after a search in a small
# tree with Japanese names), docs/results-menu.png (the result list's context
# menu), docs/restored-window.png (a later start: the window as the user left
# it, the name box's history shown) and docs/detail-page.png (the criteria
# panel on its 詳細 page after a width- and kana-blind search that reads
# EUC-JP and JIS files too, in a tree of texts in several encodings) with
# docs/viewer-hit.png (the viewer showing the first result's hit), on Xvfb
# (started here when no display is set).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-screenshot}
if [ ! -x "$build/bin/vemo-window-probe" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target vemo-window-probe
fi

tree=$(mktemp -d)
home=$(mktemp -d)
texts=$(mktemp -d)
xvfb_pid=""
probe_pid=""
cleanup() {
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tree" "$home" "$texts"
}
trap cleanup EXIT

mkdir -p "$tree/写真/2024年" "$tree/書類" "$tree/音楽"
printf '会議の議事録\n' >"$tree/書類/議事録.txt"
printf 'メモ\n' >"$tree/書類/メモ.txt"
printf 'README\n' >"$tree/はじめにお読みください.txt"
head -c 4096 /dev/zero >"$tree/写真/2024年/旅行の写真.jpg"
head -c 300000 /dev/zero >"$tree/音楽/お気に入りの曲.wav"

mkdir -p "$texts/書類" "$texts/古いメール"
{ printf '第３回 定例会議\n\n'; for i in $(seq 1 24); do printf '%d. 報告事項の確認と今後の予定\n' "$i"; done
  printf '\n以上の内容を第３回ギジロクとして保存します。\n'; } >"$texts/書類/議事録.txt"
printf '第４回 ギジロク（案）\n' | iconv -f UTF-8 -t EUC-JP >"$texts/書類/議事録_euc.txt"
{ printf 'Subject: Re: 定例会議\n\n'; for i in $(seq 1 24); do printf '> %d. 報告事項の確認と今後の予定\n' "$i"; done
  printf '\nｷﾞｼﾞﾛｸを送ります。\n'; } | iconv -f UTF-8 -t CP932 >"$texts/古いメール/返信.txt"
printf 'ぎじろくの件\n' | iconv -f UTF-8 -t ISO-2022-JP >"$texts/古いメール/jis.txt"
printf 'メモ\n' >"$texts/書類/メモ.txt"

if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:96
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

# A user of our own: a first start, whatever this user's settings hold, then
# later ones that read what the earlier kept.
export QT_QPA_PLATFORM=xcb XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" LANG=ja_JP.UTF-8
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
mkdir -p docs
shoot() { # OUTPUT CROP [SECOND-OUTPUT SECOND-CROP] PROBE-ARGUMENTS...
    local output=$1 crop=$2 log second=() 
    shift 2
    if [[ $1 == *.png ]]; then second=("$1" "$2"); shift 2; fi
    log=$(mktemp)
    "$build/bin/vemo-window-probe" "$@" >"$log" &
    probe_pid=$!
    for _ in $(seq 100); do grep -q ready "$log" && break; sleep 0.1; done
    import -window root -crop "$crop" +repage "$output"
    if ((${#second[@]})); then
        import -window root -crop "${second[1]}" +repage "${second[0]}"
        echo "wrote ${second[0]}"
    fi
    kill "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
    probe_pid=""
    rm -f "$log"
    echo "wrote $output"
}
shoot docs/screenshot.png 780x600+0+0 search-and-stay "$tree" '*'
rm -rf "$home/config"
shoot docs/results-menu.png 780x600+0+0 menu-and-stay "$tree" '*'
timeout -k 5 60 "$build/bin/vemo-window-probe" remember-and-close "$tree" >/dev/null
shoot docs/restored-window.png 780x600+0+0 restore-and-stay
rm -rf "$home/config"
shoot docs/detail-page.png 770x400+0+0 docs/viewer-hit.png 450x280+0+410 detail-page-and-stay "$texts"
