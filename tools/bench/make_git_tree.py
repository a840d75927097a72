#!/usr/bin/env python3
"""Writes two seeded trees of projects for the --exclude benchmark: WITH, where
each project holds a large .git folder (loose objects in 256 fan-out folders,
packs, refs), and WITHOUT, the same projects as if they never had one.

Usage: make_git_tree.py WITH WITHOUT [--projects N] [--files N] [--objects N]
"""
import argparse
import os
import random


def write(path, size):
    with open(path, "wb") as f:
        f.write(b"x" * size)


def project(rng, root, files, objects, git):
    for i in range(files):
        folder = os.path.join(root, f"src{i % 20}")
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, f"file{i}.c"), rng.randint(0, 2000))
    if not git:
        return
    base = os.path.join(root, ".git")
    for sub in ("refs/heads", "refs/tags", "objects/pack", "hooks", "info"):
        os.makedirs(os.path.join(base, sub), exist_ok=True)
    for i in range(objects):
        fan = os.path.join(base, "objects", f"{rng.randrange(256):02x}")
        os.makedirs(fan, exist_ok=True)
        write(os.path.join(fan, f"{rng.getrandbits(152):038x}"), rng.randint(50, 500))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("with_git")
    parser.add_argument("without_git")
    parser.add_argument("--projects", type=int, default=100)
    parser.add_argument("--files", type=int, default=400)
    parser.add_argument("--objects", type=int, default=4000)
    args = parser.parse_args()
    for root, git in ((args.with_git, True), (args.without_git, False)):
        rng = random.Random(23)
        for p in range(args.projects):
            project(rng, os.path.join(root, f"project{p}"), args.files, args.objects, git)


main()
