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
    share/doc/vemo-search/LICENSE share/doc/vemo-search/copyright; do
    [ -f "$root/$f" ] || fail "not installed: $f"
done
check_programs "$root"

# What bash offers for the words typed so far, the last one being completed.
completion() {
    bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _vemo_find 2>/dev/null; echo "${COMPREPLY[*]}"' _ "$root/share/bash-completion/completions/vemo-find" "$@"
}
[[ $(completion vemo-find --arch) == --archives ]] || fail "completion of --arch: $(completion vemo-find --arch)"
[[ $(completion vemo-find --archives zip,r) == zip,rar ]] || fail "completion of an archive list"
[[ $(completion vemo-find --encodings eucjp,ut) == "eucjp,utf8 eucjp,utf16" ]] || fail "completion of an encoding list"
[[ $(completion vemo-find --fold-k) == --fold-kana ]] || fail "completion of --fold-k"

desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null || fail "AppStream data"
for page in "$root"/share/man/man1/*.1; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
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

[ "$failures" -eq 0 ]
