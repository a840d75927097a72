#!/usr/bin/env python3
"""Reads every archive of some sample folders with the plugins' ReadEntries
and extracts it with their command function, and prints per kind how often
the two agree: every entry read whole must have the bytes extraction wrote,
and every file extraction wrote must have been read whole (hard links, which
extraction writes as copies and ReadEntries does not hand, are counted apart).

    read-check.py --probe build/bin/archive-probe --plugins build/archivers [--timeout S] FOLDER...

A read or an extraction that runs past the timeout counts as hung. See README.md.
"""
import argparse
import collections
import os
import subprocess
import sys
import tempfile
import time
import zlib

KINDS = {'lzh': 'lzh', 'lha': 'lzh', 'zip': 'zip', 'cab': 'cab', 'arj': 'arj', 'rar': 'rar', 'tar': 'tar',
         'tgz': 'tar', 'taz': 'tar', 'bz2': 'tar', 'gz': 'tar', 'z': 'tar', 'tbz': 'tar', 'tbz2': 'tar',
         'txz': 'tar', 'xz': 'tar'}


def kind_of(path):
    name = os.path.basename(path).lower()
    return KINDS.get(name.rsplit('.', 1)[-1]) if '.' in name else None


def run(argv, timeout):
    start = time.monotonic()
    try:
        out = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                             timeout=timeout).stdout.decode('ascii', 'replace')
    except subprocess.TimeoutExpired:
        return None, time.monotonic() - start
    return out, time.monotonic() - start


def crc_of(path):
    crc = 0
    with open(path, 'rb') as f:
        while block := f.read(1 << 20):
            crc = zlib.crc32(block, crc)
    return crc, os.path.getsize(path)


def written_files(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                files[os.path.relpath(path, root)] = crc_of(path)
    return files


def check(probe, plugins, kind, archive, timeout, row):
    read, seconds = run([probe, plugins, kind, 'read', archive], timeout)
    row['max read s'] = max(row['max read s'], seconds)
    with tempfile.TemporaryDirectory() as target:
        extracted, _ = run([probe, plugins, kind, 'extract', archive, target], timeout)
        if read is None or extracted is None:
            row['hung'] += 1
            return
        files = written_files(target)
    whole = {}
    for line in read.splitlines():
        fields = line.split()
        if line.startswith('Y '):
            row['result %s' % fields[1]] += 1
        elif line.startswith('D ') and len(fields) == 6:
            row['entries'] += 1
            raw = bytes.fromhex(fields[5]) if fields[5] != '-' else b''
            name = os.path.normpath(raw.decode('utf-8', 'surrogateescape'))
            if fields[2] == '0':
                whole[name] = (int(fields[4], 16), int(fields[3]))
            else:
                row['entries not whole'] += 1
    agree = all(files.get(name) == value for name, value in whole.items() if name in files)
    # An entry may be read whole and yet not written: a name that would leave the folder.
    # Hard links are written as copies of the entry they name, and not read.
    extra = [name for name in files if name not in whole]
    copies = [name for name in extra if files[name] in whole.values()]
    row['link copies'] += len(copies)
    extra = [name for name in extra if name not in copies]
    row['archives'] += 1
    row['agree' if agree and not extra else 'disagree'] += 1
    if not agree or extra:
        print('disagree: %s' % archive, file=sys.stderr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--probe', required=True)
    parser.add_argument('--plugins', required=True)
    parser.add_argument('--timeout', type=float, default=20)
    parser.add_argument('folders', nargs='+')
    args = parser.parse_args()
    rows = collections.defaultdict(lambda: collections.Counter({'max read s': 0.0}))
    for folder in args.folders:
        for top, _, names in os.walk(folder):
            for name in sorted(names):
                path = os.path.join(top, name)
                kind = kind_of(path)
                if kind:
                    check(args.probe, args.plugins, kind, path, args.timeout, rows[kind])
    columns = ['archives', 'agree', 'disagree', 'hung', 'entries', 'entries not whole', 'link copies'] + \
        ['result %d' % r for r in range(8)] + ['max read s']
    print('| kind | ' + ' | '.join(columns) + ' |')
    print('|---' * (len(columns) + 1) + '|')
    for kind in sorted(rows):
        row = rows[kind]
        cells = ['%.2f' % row[c] if c == 'max read s' else str(row[c]) for c in columns]
        print('| %s | %s |' % (kind, ' | '.join(cells)))


if __name__ == '__main__':
    main()
