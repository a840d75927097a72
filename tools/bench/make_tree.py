#!/usr/bin/env python3
"""Writes a seeded test tree for the search benchmarks.

Nested folders, ASCII and Japanese names, mixed extensions, mostly small
files with contents in ASCII, UTF-8 and Shift_JIS (with --encodings all also
EUC-JP, ISO-2022-JP and UTF-16 with its byte order mark). A needle is
planted in a known number of files (never in hidden or empty ones, always on
a character boundary, in the file's encoding), and the counts are written to
OUT.manifest.json beside the tree.
"""
import argparse
import bisect
import json
import os
import random
import sys

ASCII_WORDS = ["report", "data", "photo", "minutes", "draft", "budget", "plan", "notes", "scan",
               "invoice", "backup", "summary", "design", "test", "archive", "letter", "memo"]
JAPANESE_WORDS = ["資料", "報告書", "写真", "議事録", "見積書", "設計", "テスト", "データ", "会議",
                  "請求書", "予定表", "ソフト", "表示", "機能", "検索", "圧縮", "日本語"]
EXTENSIONS = ["txt", "txt", "csv", "html", "ini", "log", "md", "c", "h", "jpg", "png", "zip",
              "lzh", "doc", "xls", "bin", ""]
ASCII_TEXT = ("the quick brown fox jumps over the lazy dog while searching folders and files "
              "for words that nobody planted here on purpose ").split()
JAPANESE_TEXT = ("検索 する ファイル の 名前 と 場所 を 指定 して ください 表示 ソフト 機能 "
                 "データ 圧縮 日本語 文字 試験 能力 予定 構造").split()


def folder_name(rng, index):
    word = rng.choice(JAPANESE_WORDS if rng.random() < 0.3 else ASCII_WORDS)
    return f"{word}_{index}"


def file_name(rng, index):
    word = rng.choice(JAPANESE_WORDS if rng.random() < 0.3 else ASCII_WORDS)
    ext = rng.choice(EXTENSIONS)
    hidden = "." if rng.random() < 0.01 else ""
    return f"{hidden}{word}{index}" + (f".{ext}" if ext else "")


def make_folders(rng, root, count):
    folders = [(root, 0)]
    for i in range(count):
        # Lean towards recent folders so that the tree grows deep as well as wide.
        parent, depth = folders[-1 - min(int(rng.expovariate(0.05)), len(folders) - 1)]
        if depth >= 10:
            parent, depth = root, 0
        path = os.path.join(parent, folder_name(rng, i))
        os.mkdir(path)
        folders.append((path, depth + 1))
    return [path for path, _ in folders]


def content_size(rng, large_share):
    if rng.random() < large_share:
        return rng.randint(50_000, 500_000)
    return min(int(rng.lognormvariate(6.8, 1.0)), 40_000)


# Encoding of a file: the codec its words are written in, and what goes in front.
CODECS = {"ascii": ("utf-8", b""), "utf-8": ("utf-8", b""), "shift_jis": ("shift_jis", b""),
          "euc_jp": ("euc_jp", b""), "iso2022_jp": ("iso2022_jp", b""), "utf-16": ("utf-16-le", b"\xff\xfe")}
CLASSIC_ENCODINGS = (["ascii", "utf-8", "shift_jis"], [5, 3, 2])
ALL_ENCODINGS = (["ascii", "utf-8", "shift_jis", "euc_jp", "iso2022_jp", "utf-16"], [5, 3, 2, 1, 1, 1])


class TextPool:
    """Random words of one encoding, sliced only where a word begins (where a
    JIS text is back in ASCII)."""

    def __init__(self, rng, encoding, size=2_000_000):
        words = JAPANESE_TEXT if encoding != "ascii" else ASCII_TEXT
        codec, self.prefix = CODECS[encoding]
        self.codec = codec
        chunks, self.starts, length = [], [], 0
        while length < size:
            word = (rng.choice(words) + (" " if rng.random() < 0.8 else "\n")).encode(codec)
            self.starts.append(length)
            chunks.append(word)
            length += len(word)
        self.starts.append(length)
        self.data = b"".join(chunks)

    def text(self, rng, size, needle, times):
        last = bisect.bisect_left(self.starts, self.starts[-1] - size)
        first = rng.randint(0, max(0, last - 1))
        end = bisect.bisect_left(self.starts, self.starts[first] + size)
        cuts = sorted(rng.randint(first, end) for _ in range(times))
        pieces, at = [self.prefix], self.starts[first]
        for cut in cuts:
            pieces += [self.data[at:self.starts[cut]], (needle + " ").encode(self.codec)]
            at = self.starts[cut]
        pieces.append(self.data[at:self.starts[end]])
        return b"".join(pieces)


def write_files(rng, folders, count, needle, needle_files, encodings, large_share):
    pools = {e: TextPool(rng, e) for e in encodings[0]}
    plans, eligible = [], []
    for i in range(count):
        name = file_name(rng, i)
        size = 0 if rng.random() < 0.02 else content_size(rng, large_share)
        encoding = rng.choices(*encodings)[0]
        plans.append((rng.choice(folders), name, size, encoding))
        if size > 0 and not name.startswith("."):
            eligible.append(i)
    chosen = set(rng.sample(eligible, needle_files))
    occurrences = 0
    for i, (folder, name, size, encoding) in enumerate(plans):
        # Planted between whole words: on a character boundary in every encoding.
        times = 0
        if i in chosen:
            times = 1 if rng.random() < 0.8 else rng.randint(2, 4)
        occurrences += times
        content = pools[encoding].text(rng, size, needle, times) if size else b""
        with open(os.path.join(folder, name), "wb") as out:
            out.write(content)
    return len(chosen), occurrences


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("out", help="the folder to create (must not exist)")
    parser.add_argument("--files", type=int, default=200_000)
    parser.add_argument("--seed", type=int, default=20240601)
    parser.add_argument("--needle", default="VemoNeedle7Q")
    parser.add_argument("--needle-files", type=int, default=0, help="default: files / 400")
    parser.add_argument("--encodings", choices=["classic", "all"], default="classic",
                        help="classic: ASCII, UTF-8 and Shift_JIS; all: also EUC-JP, ISO-2022-JP and UTF-16")
    parser.add_argument("--large-share", type=float, default=0.02,
                        help="share of files between 50 and 500 KB (default 0.02)")
    args = parser.parse_args()
    if os.path.exists(args.out):
        sys.exit(f"{args.out} exists")
    rng = random.Random(args.seed)
    os.makedirs(args.out)
    folders = make_folders(rng, args.out, max(1, args.files // 25))
    needle_files = args.needle_files or max(1, args.files // 400)
    encodings = ALL_ENCODINGS if args.encodings == "all" else CLASSIC_ENCODINGS
    planted, occurrences = write_files(rng, folders, args.files, args.needle, needle_files, encodings,
                                       args.large_share)
    manifest = {"seed": args.seed, "files": args.files, "folders": len(folders) - 1, "encodings": args.encodings,
                "large_share": args.large_share,
                "needle": args.needle, "needle_files": planted, "needle_occurrences": occurrences}
    with open(args.out.rstrip("/") + ".manifest.json", "w") as out:
        json.dump(manifest, out, indent=1)
    print(json.dumps(manifest))


if __name__ == "__main__":
    main()
