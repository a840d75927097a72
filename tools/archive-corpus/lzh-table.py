#!/usr/bin/env python3
"""Judges the LZH plugin against lhasa over a corpus of LZH archives.

For every file of the corpus (lhasa's test/archives, fetched; READMEs
skipped) it lists the archive with each reference lhasa ("vv": name, sizes,
method, CRC and header level of every entry), extracts it with each reference
into a folder of its own, lists and extracts it with our plugin through
lzh-probe, and compares:

  listed right     every entry a reference lists is in our listing, same size
  extracted right  every file a reference wrote whole (its test, "lhasa -t",
                   passes) is in our output with the same bytes
  refused          our command failed and left an entry of this kind unwritten
  hung             our listing took more than 2 s, or a step ran out of time

Rows are per header level and method; an archive counts in every row whose
kind it holds. Names are compared without case (lhasa lowers all-caps DOS
names), with a leading "/" dropped and Shift_JIS read as CP932.

  lzh-table.py --corpus DIR --probe BIN --plugin unlha32.so \
               --reference lhasa-0.5 [--reference /usr/bin/lhasa] [--details FILE]

The first reference names each entry's header level and method.
"""
import argparse
import collections
import hashlib
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile

LISTING_LIMIT_MS = 2000
STEP_TIMEOUT_S = 60
# No file of the corpus that a tool writes right is near this; a bomb (or a
# 4 GiB entry) stops here instead of filling the disk.
FILE_SIZE_LIMIT = 256 << 20
OPTIONS = "-a1 -c0 -jc1"

ENTRY_LINE = re.compile(rb"\s(\d+)\s+(\d+)\s+(?:\S+%|\*+)\s+(-[a-z0-9]{3}-)\s+([0-9a-f]{4})\s.*\[(\d)\]\s*$")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.file_digest(f, "sha256").hexdigest()


def limit_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))
    # A write past the limit fails (EFBIG) instead of killing the step, so that
    # a plugin whose own bound lies above the limit still reports its result.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)


def name_key(raw):
    """bytes of a name as stored or written -> comparable text"""
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("cp932", errors="replace")
    return text.lower().lstrip("/").rstrip("/")


def pattern_matches(pattern, name):
    """lhasa prints every byte that is not plain ASCII as "?", and drops "."
    and ".." from paths."""
    parts = []
    for part in name.split("/"):
        if part == "..":
            parts = parts[:-1]
        elif part != ".":
            parts.append(part)
    name = "/".join(parts)
    candidates = [name.encode("utf-8", "surrogateescape")]
    try:
        candidates.append(name.encode("cp932"))
    except UnicodeEncodeError:
        pass
    pattern = pattern.lower().lstrip(b"/").rstrip(b"/")
    for raw in candidates:
        raw = raw.lower().lstrip(b"/").rstrip(b"/")
        if len(raw) == len(pattern) and all(p == ord("?") or p == r for p, r in zip(pattern, raw)):
            return True
    return False


def run(argv, timeout=STEP_TIMEOUT_S):
    try:
        done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout,
                              preexec_fn=limit_file_size)
        return done.returncode, done.stdout, False
    except subprocess.TimeoutExpired as expired:
        return None, expired.stdout or b"", True


class RefEntry:
    def __init__(self, pattern, packed, size, method, crc, level):
        self.pattern = pattern
        self.packed = packed
        self.size = size
        self.method = method.decode()
        self.crc = crc
        self.level = level
        self.symlink = b"|" in pattern
        if self.symlink:
            self.pattern = pattern.split(b"|")[0]
        self.key = (f"level {level}", self.method)


def reference_listing(lhasa, archive):
    code, out, _ = run([lhasa, "vv", archive])
    entries = []
    lines = out.split(b"\n")
    for first, second in zip(lines, lines[1:]):
        m = ENTRY_LINE.search(second)
        if m and not ENTRY_LINE.search(first) and not first.startswith(b"---"):
            entries.append(RefEntry(first, int(m.group(1)), int(m.group(2)), m.group(3), int(m.group(4), 16),
                                    int(m.group(5))))
    return entries


def written_files(folder):
    files = {}
    for root, dirs, names in os.walk(folder.encode()):
        for name in names:
            path = os.path.join(root, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            files[os.path.relpath(path, folder.encode())] = (os.path.getsize(path), path)
    return files


def find_written(entry, files):
    """(size, path) of the file written for entry, or None"""
    for rel, (size, path) in files.items():
        if pattern_matches(entry.pattern, rel.decode("utf-8", "surrogateescape")):
            return size, path
    # Names that are no UTF-8 on disk (lhasa writes them as stored).
    for rel, (size, path) in files.items():
        if len(rel) == len(entry.pattern.lstrip(b"/")) and all(
                p == ord("?") or p == r for p, r in zip(entry.pattern.lower().lstrip(b"/"), rel.lower())):
            return size, path
    return None


TEST_LINE = re.compile(rb"^(.*)\t- (\S.*?)\s*$")


def tested_whole(lhasa, archive):
    """names (as lhasa prints them) whose data pass lhasa's own test"""
    _, out, _ = run([lhasa, "-t", archive])
    passed = set()
    for line in re.split(rb"[\r\n]", out):
        m = TEST_LINE.match(line)
        if m and m.group(2) == b"Tested":
            passed.add(m.group(1).lower())
    return passed


def probe(args, archive, target):
    code, out, timed_out = run([args.probe, args.plugin, "Unlha", archive, target, OPTIONS])
    result = {"names": [], "count": -1, "list_ms": 0, "extract": None, "peak_kb": 0, "timed_out": timed_out}
    for line in out.decode("utf-8", "replace").split("\n"):
        parts = line.split("\t")
        if parts[0] == "entry" and len(parts) >= 4:
            name = parts[3].replace("\\t", "\t").replace("\\n", "\n").replace("\\\\", "\\")
            result["names"].append((name, int(parts[1])))
        elif parts[0] == "listed":
            result["count"], result["list_ms"] = int(parts[1]), int(parts[2])
        elif parts[0] == "extract":
            result["extract"] = int(parts[1])
        elif parts[0] == "peak_kb":
            result["peak_kb"] = int(parts[1])
    return result


def judge(args, archive, work, details):
    refs = []
    for i, lhasa in enumerate(args.reference):
        folder = os.path.join(work, f"ref{i}")
        os.makedirs(folder)
        listing = reference_listing(lhasa, archive)
        passed = tested_whole(lhasa, archive)
        run([lhasa, f"-xfw={folder}", archive])
        files = written_files(folder)
        whole = set()
        for entry in listing:
            if (not entry.symlink and entry.method != "-lhd-" and entry.pattern.lower() in passed
                    and find_written(entry, files)):
                whole.add(id(entry))
        refs.append((listing, files, whole))
    ours_folder = os.path.join(work, "ours")
    ours = probe(args, archive, ours_folder)
    our_files = written_files(ours_folder) if os.path.isdir(ours_folder) else {}

    # The first reference names the kinds; the others add what they wrote whole.
    primary = refs[0][0]
    rows = collections.defaultdict(lambda: {"listed": True, "extracted": True, "ref_whole": [False] * len(refs),
                                            "any_whole": False, "refused": False})
    hung = ours["timed_out"] or ours["list_ms"] > LISTING_LIMIT_MS
    for entry in primary:
        row = rows[entry.key]
        # lhasa prints sizes modulo 2^32 (a level-2 header may hold 64 bits).
        listed = any(pattern_matches(entry.pattern, name) and (entry.method == "-lhd-" or size % (1 << 32) == entry.size)
                     for name, size in ours["names"])
        row["listed"] = row["listed"] and listed
        if details is not None and not listed:
            print(f"  {archive}: {entry.pattern!r} {entry.key} size {entry.size} is not in our listing", file=details)
        if entry.symlink or entry.method == "-lhd-":
            continue
        whole_bytes = None
        for i, (listing, files, whole) in enumerate(refs):
            for other in listing:
                if other.pattern == entry.pattern and id(other) in whole:
                    row["ref_whole"][i] = True
                    whole_bytes = digest(find_written(other, files)[1])
        mine = find_written(entry, our_files)
        mine = digest(mine[1]) if mine else None
        if whole_bytes is not None:
            row["any_whole"] = True
            if mine != whole_bytes:
                row["extracted"] = False
        if mine is None and ours["extract"] not in (0, None):
            row["refused"] = True
        if details is not None and (whole_bytes is not None) != (mine is not None and mine == whole_bytes):
            print(f"  {archive}: {entry.pattern!r} {entry.key} reference whole: {whole_bytes is not None}, "
                  f"ours: {'same' if mine == whole_bytes else 'written' if mine else 'none'}",
                  file=details)
    if details is not None:
        print(f"{archive}: {len(primary)} entries, we list {ours['count']} in {ours['list_ms']} ms, "
              f"extract result {ours['extract']}, peak {ours['peak_kb']} kB", file=details)
    return rows, hung, ours


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--reference", action="append", required=True)
    parser.add_argument("--details")
    parser.add_argument("--work", help="folder for the extractions (default: $TMPDIR)")
    args = parser.parse_args()
    details = open(args.details, "w") if args.details else None

    archives = sorted(os.path.join(root, f) for root, _, files in os.walk(args.corpus) for f in files
                      if not f.startswith("README"))
    table = collections.defaultdict(lambda: collections.Counter())
    totals = collections.Counter()
    slowest = (0, "")
    peak = (0, "")
    for archive in archives:
        with tempfile.TemporaryDirectory(dir=args.work) as work:
            rows, hung, ours = judge(args, archive, work, details)
        totals["archives"] += 1
        totals["listed nothing"] += ours["count"] <= 0
        totals["hung"] += hung
        slowest = max(slowest, (ours["list_ms"], archive))
        peak = max(peak, (ours["peak_kb"], archive))
        for key, row in rows.items():
            counts = table[key]
            counts["tried"] += 1
            counts["listed right"] += row["listed"]
            counts["extracted right"] += row["any_whole"] and row["extracted"]
            counts["reference extracts"] += row["any_whole"]
            for i, whole in enumerate(row["ref_whole"]):
                counts[f"ref{i}"] += whole
            counts["refused"] += row["refused"]
            counts["hung"] += hung

    refs = " | ".join(f"{os.path.basename(r)} extracts" for r in args.reference)
    print(f"| header level | method | archives tried | listed right | extracted right | {refs} | refused | hung |")
    print("|---|---|---|---|---|" + "---|" * len(args.reference) + "---|---|")
    for key in sorted(table):
        c = table[key]
        cells = " | ".join(str(c[f"ref{i}"]) for i in range(len(args.reference)))
        extracted = c["extracted right"] if c["reference extracts"] else "–"
        print(f"| {key[0]} | {key[1]} | {c['tried']} | {c['listed right']} | {extracted} | {cells} | "
              f"{c['refused']} | {c['hung']} |")
    print()
    print(f"archives: {totals['archives']}, listing nothing: {totals['listed nothing']}, hung: {totals['hung']}; "
          f"slowest listing {slowest[0]} ms ({os.path.relpath(slowest[1], args.corpus)}), "
          f"largest peak {peak[0] // 1024} MB ({os.path.relpath(peak[1], args.corpus)})")


if __name__ == "__main__":
    sys.exit(main())
