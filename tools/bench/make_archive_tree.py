#!/usr/bin/env python3
"""Writes a seeded tree of ZIP and TAR.GZ archives holding text files, for the
--archive-contents benchmark.

Usage: make_archive_tree.py OUT [--archives N] [--entries N] [--seed N]
Half the archives are ZIP (deflate), half TAR.GZ; each holds text entries of
a few KiB in UTF-8 or Shift_JIS, a folder entry among them. A needle is
planted in about one entry in twenty; the number of entries holding it is
written to OUT.manifest.json.
"""
import argparse
import io
import json
import os
import random
import tarfile
import zipfile

WORDS = ("検索 する ファイル の 名前 と 場所 を 指定 して ください 表示 ソフト 機能 "
         "データ 圧縮 日本語 文字 試験 能力 予定 構造 the quick brown fox jumps over").split()
# ASCII, so that a byte search (ugrep -F) finds it in either encoding too.
NEEDLE = "ZQXNEEDLE"


def entry_text(rng, planted):
    words = [rng.choice(WORDS) for _ in range(rng.randint(300, 1500))]
    if planted:
        words.insert(rng.randrange(len(words)), NEEDLE)
    text = " ".join(words) + "\n"
    return text.encode("cp932" if rng.random() < 0.3 else "utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--archives", type=int, default=2000)
    parser.add_argument("--entries", type=int, default=8)
    parser.add_argument("--seed", type=int, default=23)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.out)
    holding = 0
    for i in range(args.archives):
        folder = os.path.join(args.out, f"group{i // 100}")
        os.makedirs(folder, exist_ok=True)
        members = []
        for j in range(args.entries):
            planted = rng.random() < 0.05
            holding += planted
            members.append((f"docs/note{j}.txt", entry_text(rng, planted)))
        if i % 2 == 0:
            with zipfile.ZipFile(os.path.join(folder, f"pack{i}.zip"), "w", zipfile.ZIP_DEFLATED) as z:
                z.writestr("docs/", b"")
                for name, data in members:
                    z.writestr(name, data)
        else:
            with tarfile.open(os.path.join(folder, f"pack{i}.tar.gz"), "w:gz") as t:
                info = tarfile.TarInfo("docs")
                info.type = tarfile.DIRTYPE
                t.addfile(info)
                for name, data in members:
                    info = tarfile.TarInfo(name)
                    info.size = len(data)
                    t.addfile(info, io.BytesIO(data))
    with open(args.out.rstrip("/") + ".manifest.json", "w") as f:
        json.dump({"needle": NEEDLE, "holding": holding, "archives": args.archives}, f)


main()
