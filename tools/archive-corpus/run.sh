#!/usr/bin/env bash
# run.sh BUILD_DIR LIBARCHIVE_CHECKOUT [MORE_FOLDERS...]: see README.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
libarchive=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/uudecode.py" "$work/libarchive" "$libarchive"/libarchive/test/*.uu
python3 "$here/run-corpus.py" --build "$build" --details "${DETAILS:-$work/details.jsonl}" "$work/libarchive" "$@"
