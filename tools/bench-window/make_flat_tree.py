#!/usr/bin/env python3
"""Writes a tree of empty files for the window benchmark's memory figures.

Folders of a fixed number of files; every file gets its own access and
modification time, so that no date text is shared by luck of the clock.
"""
import argparse
import os
import random
import sys

WORDS = ["report", "data", "photo", "minutes", "draft", "budget", "資料", "報告書", "写真", "議事録"]
EXTENSIONS = ["txt", "csv", "html", "jpg", "png", "zip", "lzh", "doc", ""]
YEAR_2000 = 946_684_800
TEN_YEARS = 10 * 365 * 86_400


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("out", help="the folder to create (must not exist)")
    parser.add_argument("--files", type=int, default=1_000_000)
    parser.add_argument("--per-folder", type=int, default=250)
    parser.add_argument("--seed", type=int, default=20240601)
    args = parser.parse_args()
    if os.path.exists(args.out):
        sys.exit(f"{args.out} exists")
    rng = random.Random(args.seed)
    os.makedirs(args.out)
    folder = args.out
    for i in range(args.files):
        if i % args.per_folder == 0:
            folder = os.path.join(args.out, f"{rng.choice(WORDS)}_{i // args.per_folder}")
            os.mkdir(folder)
        ext = rng.choice(EXTENSIONS)
        path = os.path.join(folder, f"{rng.choice(WORDS)}{i}" + (f".{ext}" if ext else ""))
        with open(path, "wb"):
            pass
        os.utime(path, (YEAR_2000 + rng.randrange(TEN_YEARS), YEAR_2000 + rng.randrange(TEN_YEARS)))


if __name__ == "__main__":
    main()
