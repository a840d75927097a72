#!/usr/bin/env bash
# install-test.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 id=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset LD_LIBRARY_PATH
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A real ZIP with a name that needs quoting anywhere, searched by vemo-find
# from wherever the programs landed: the plugins must be found beside them.
mkdir -p "$scratch/tree"
printf 'alpha\n' >"$scratch/tree/it's a file.txt"
(cd "$scratch/tree" && zip -q "sample.zip" "it's a file.txt")
check_programs() { # ROOT_WITH_BIN
    local bin=$1/bin out
    out=$(cd / && "$bin/vemo-find" --no-plain --archives zip '*.txt' "$scratch/tree") ||
        fail "$bin/vemo-find found nothing in the ZIP"
    [[ $out == "it's a file.txt"$'\t'"$scratch/tree/sample.zip"$'\t6\t'*$'\tZIP' ]] ||
        fail "$bin/vemo-find wrote: $out"
    out=$("$bin/vemo-search" --version) && [[ $out == "vemo-search $version" ]] ||
        fail "$bin/vemo-search --version wrote: $out"
    out=$("$bin/vemo-find" --version) && [[ $out == "vemo-find $version" ]] ||
        fail "$bin/vemo-find --version wrote: $out"
}

# DESTDIR and a prefix of our own, as a packager would use them.
DESTDIR=$scratch/dest cmake --install "$build" --prefix /opt/vemo >/dev/null
root=$scratch/dest/opt/vemo
for f in bin/vemo-search bin/vemo-find lib/vemo-search/archivers/unzip32.so \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/16x16/apps/$id.png \
    share/icons/hicolor/256x256/apps/$id.png share/man/man1/vemo-search.1 share/man/man1/vemo-find.1 \
    share/bash-completion/completions/vemo-find share/doc/vemo-search/README.md \
    share/doc/vemo-search/LICENSE share/doc/vemo-search/copyright share/kio/servicemenus/$id.desktop \
    share/nemo/actions/vemo-search-folder.nemo_action share/nemo/actions/vemo-search-here.nemo_action; do
    [ -f "$root/$f" ] || fail "not installed: $f"
done
check_programs "$root"

# The desktop entry takes no file type from the file manager (a folder it
# claimed would open here instead of there); "search here" comes from the
# file managers' own context menus, each passing the folder the way it does.
entry=$root/share/applications/$id.desktop
grep -q '^MimeType=' "$entry" && fail "the desktop entry claims a file type"
grep -qx 'Exec=vemo-search %f' "$entry" || fail "desktop entry Exec"
menu=$root/share/kio/servicemenus/$id.desktop
for line in 'Type=Service' 'MimeType=inode/directory;' 'Actions=vemoSearchHere;' '[Desktop Action vemoSearchHere]' \
    'Exec=vemo-search %f' "Icon=$id"; do
    grep -qxF "$line" "$menu" || fail "Dolphin service menu lacks: $line"
done
for action in folder:'Exec=vemo-search %F' folder:'Extensions=dir;' here:'Exec=vemo-search %P' here:'Selection=none'; do
    file=$root/share/nemo/actions/vemo-search-${action%%:*}.nemo_action
    grep -qxF "${action#*:}" "$file" || fail "Nemo action ${action%%:*} lacks: ${action#*:}"
    grep -qxF '[Nemo Action]' "$file" || fail "Nemo action ${action%%:*} is no action"
done

# What bash offers for the words typed so far, the last one being completed.
completion() {
    bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _vemo_find 2>/dev/null; echo "${COMPREPLY[*]}"' _ "$root/share/bash-completion/completions/vemo-find" "$@"
}
[[ $(completion vemo-find --arch) == "--archives --archive-contents" ]] || fail "completion of --arch: $(completion vemo-find --arch)"
[[ $(completion vemo-find --archives zip,r) == zip,rar ]] || fail "completion of an archive list"
[[ $(completion vemo-find --thr) == --threads ]] || fail "completion of --thr: $(completion vemo-find --thr)"
# The number after --threads is no pattern: the folder comes next.
[[ $(completion vemo-find --threads 2 '*' "$scratch/tr") == "$scratch/tree" ]] ||
    fail "completion after --threads: $(completion vemo-find --threads 2 '*' "$scratch/tr")"
[[ $(completion vemo-find --encodings eucjp,ut) == "eucjp,utf8 eucjp,utf16" ]] || fail "completion of an encoding list"
[[ $(completion vemo-find --fold-k) == --fold-kana ]] || fail "completion of --fold-k"
[[ $(completion vemo-find --excl) == --exclude ]] || fail "completion of --excl"
[[ $(completion vemo-find --archive-c) == --archive-contents ]] || fail "completion of --archive-c"

desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null || fail "AppStream data"
for page in "$root"/share/man/man1/*.1; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done
# Each install names its own plugin folder: this prefix here, /usr in the package.
plugin_folder() { # PAGE
    MANWIDTH=200 man -l "$1" 2>/dev/null | grep -o '/[^ ]*lib/vemo-search/archivers' | sort -u
}
for page in "$root"/share/man/man1/*.1; do
    [[ $(plugin_folder "$page") == /opt/vemo/lib/vemo-search/archivers ]] ||
        fail "man $page names the plugins at: $(plugin_folder "$page")"
done

# The Debian package: made from the same build, checked, unpacked and run.
cpack -G DEB -B "$scratch/package" --config "$build/CPackConfig.cmake" >/dev/null
deb=$(echo "$scratch"/package/vemo-search_"$version"_*.deb)
[ -f "$deb" ] || { fail "no package made"; exit 1; }
listing=$(dpkg-deb -c "$deb")
for f in usr/bin/vemo-search usr/bin/vemo-find usr/lib/vemo-search/archivers/unrar32.so \
    usr/share/man/man1/vemo-find.1.gz usr/share/doc/vemo-search/copyright \
    usr/share/doc/vemo-search/changelog.gz usr/share/applications/$id.desktop; do
    grep -q " \./$f\$" <<<"$listing" || fail "not in the package: $f"
done
control=$(dpkg-deb -f "$deb" Section Recommends Depends)
grep -q '^Section: utils$' <<<"$control" || fail "section: $control"
grep -q '^Recommends: .*arj' <<<"$control" || fail "recommends: $control"
grep -q '^Depends: .*libqt6widgets6' <<<"$control" || fail "depends: $control"
# lintian ends non-zero on errors; its warnings are explained in README.
lintian --allow-root --tag-display-limit 0 "$deb" || fail "lintian reports errors"
dpkg -x "$deb" "$scratch/unpacked"
check_programs "$scratch/unpacked/usr"
for page in "$scratch"/unpacked/usr/share/man/man1/*.1.gz; do
    [[ $(plugin_folder "$page") == /usr/lib/vemo-search/archivers ]] ||
        fail "packaged man $page names the plugins at: $(plugin_folder "$page")"
done

[ "$failures" -eq 0 ]
