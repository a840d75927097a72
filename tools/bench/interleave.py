#!/usr/bin/env python3
"""Times commands in turns, round after round, so that each meets the same load.

Usage: interleave.py RUNS [--cold] [--check] [--devnull] [--no-warmup] -- CMD1 -- CMD2 [-- CMD3 ...]
Prints each command's median wall time with the spread (fastest and slowest
round), its ratio to the last command's median (the peer), and the median
and spread of the rounds' own ratios. --cold drops the page, dentry and
inode caches before every run (needs root); --check prints each command's
output lines of the first round; --devnull sends the output to /dev/null,
as a shell's "> /dev/null" does, instead of reading it; --no-warmup counts
the first round too (where nothing is cached anyway, or a round is long).
"""
import os
import statistics
import subprocess
import sys
import time


def drop_caches():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def main():
    args = sys.argv[1:]
    runs = int(args.pop(0))
    cold = check = devnull = False
    warmup = True
    while args and args[0] != "--":
        flag = args.pop(0)
        cold |= flag == "--cold"
        check |= flag == "--check"
        devnull |= flag == "--devnull"
        warmup &= flag != "--no-warmup"
    commands, current = [], None
    for arg in args:
        if arg == "--":
            current = []
            commands.append(current)
        else:
            current.append(arg)
    times = [[] for _ in commands]
    for round_ in range(0 if warmup else 1, runs + 1):  # the first round warms up and is not counted
        for i, command in enumerate(commands):
            if cold:
                drop_caches()
            sink = subprocess.DEVNULL if devnull and not (check and round_ == 0) else subprocess.PIPE
            start = time.perf_counter()
            out = subprocess.run(command, stdout=sink, stderr=subprocess.DEVNULL).stdout or b""
            elapsed = time.perf_counter() - start
            if round_ == 0:
                if check:
                    lines = out.count(b"\n")
                    print(f"  output lines {lines}: {' '.join(command)}")
                continue
            times[i].append(elapsed)
    peer = statistics.median(times[-1])
    for i, command in enumerate(commands):
        median = statistics.median(times[i])
        ratios = [a / b for a, b in zip(times[i], times[-1])]
        print(f"  {median * 1000:9.1f} ms ({min(times[i]) * 1000:.0f}-{max(times[i]) * 1000:.0f})"
              f"  {median / peer:5.2f}x of last (rounds {statistics.median(ratios):5.2f}x,"
              f" {min(ratios):.2f}-{max(ratios):.2f})  {' '.join(command)}")


main()
