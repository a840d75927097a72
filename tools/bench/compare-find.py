#!/usr/bin/env python3
"""Runs two vemo-find binaries over seeded random trees and compares their output byte for byte.

Usage: compare-find.py OLD_VEMO_FIND NEW_VEMO_FIND [--seeds N] [--dir DIR]

The trees hold what the walk's own differential test makes: folders, files
(some holding the needle, in UTF-8 and Shift_JIS), links, FIFOs, names that
are not UTF-8, names with a newline, ZIP-named files and unreadable folders.
Each tree is searched with several option sets (subfolders, JSON, bytes,
archives, a contained text, size and date criteria, one thread); the first
run of each tree reads every file once so that access times hold still.
Prints one line per differing run and exits 1 when any differs. --controls
adds names with ESC, BEL, DEL and C1 codes, which are written escaped now.
"""
import argparse
import os
import random
import shutil
import stat
import subprocess
import sys
import tempfile

STEMS = [b"a", b"Folder", b"\x83\x65\x83\x58\x83\x67", b"sp ace", b".dot", b"\xff\xfe", b"nl\nname",
         b"\xe6\x97\xa5\xe6\x9c\xac", b"tab\there", b"back\\slash", b"q\"uote"]

# Written escaped now, raw before: with --controls these names differ on purpose.
CONTROL_STEMS = [b"esc\x1b]0;x\x07", b"del\x7f", b"c1\xc2\x9b"]

RUNS = [
    ["*"], ["-r", "*"], ["-r", "--json", "*"], ["-r", "--bytes", "*.txt"], ["-r", "--archives", "all", "*"],
    ["-r", "-c", "needle", "*"], ["-r", "--size-mode", "3", "--size-min", "1KB", "*"],
    ["-r", "--date-kind", "2", "--date-mode", "1", "--date-from", "2000/01/01", "*"],
    ["-r", "--attr-mode", "3", "--attr-mask", "2", "*"], ["-r", "--threads", "1", "--json", "*"],
    ["-r", "--count", "*"], ["-r", "#*"], ["-r", "--no-plain", "--archives", "zip", "*"],
]


def fill(rng, folder, depth, unreadable, stems):
    for i in range(rng.randrange(0, 9)):
        path = os.path.join(folder, rng.choice(stems) + str(i).encode())
        kind = rng.randrange(0, 9 if depth < 4 else 6)
        if kind == 0:
            open(path, "wb").write(b"a needle inside")
        elif kind == 1:
            os.mkfifo(path)
        elif kind == 2:
            os.symlink(b".." if depth > 0 else b"/nonexistent", path)
        elif kind == 3:
            open(path + b".zip", "wb").write(b"not really a zip")
        elif kind == 4:
            open(path, "wb").write(b"x" * rng.randrange(0, 3000))
        elif kind == 5:
            open(path, "wb").write(b"\x82\xa0 needle")
        elif kind == 6 and os.geteuid() != 0:
            os.mkdir(path)
            open(os.path.join(path, b"hidden-from-us"), "wb").write(b"needle")
            os.chmod(path, 0)
            unreadable.append(path)
        else:
            os.mkdir(path)
            fill(rng, path, depth + 1, unreadable, stems)


def run(binary, args, root):
    done = subprocess.run([binary] + args + [root], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return done.returncode, done.stdout, done.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--seeds", type=int, default=30)
    parser.add_argument("--dir")
    parser.add_argument("--controls", action="store_true", help="also names with ESC, BEL, DEL and C1 codes")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="vemo-compare-", dir=args.dir)
    failures = 0
    runs = 0
    lines = 0
    try:
        for seed in range(1, args.seeds + 1):
            root = os.path.join(work.encode(), b"T%d" % seed)
            os.mkdir(root)
            unreadable = []
            fill(random.Random(seed), root, 0, unreadable, STEMS + (CONTROL_STEMS if args.controls else []))
            root += b"/"
            run(args.new, ["-r", "-c", "needle", "*"], root)
            for options in RUNS:
                old = run(args.old, options, root)
                new = run(args.new, options, root)
                runs += 1
                lines += old[1].count(b"\n")
                if old != new:
                    failures += 1
                    print(f"seed {seed} {' '.join(options)}: differs (exit {old[0]} / {new[0]}, "
                          f"{len(old[1])} / {len(new[1])} bytes)")
            for path in unreadable:
                os.chmod(path, stat.S_IRWXU)
    finally:
        for top, dirs, _ in os.walk(work):
            for name in dirs:
                try:
                    os.chmod(os.path.join(top, name), stat.S_IRWXU)
                except OSError:
                    pass
        shutil.rmtree(work, ignore_errors=True)
    print(f"{runs} runs, {lines} lines, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
