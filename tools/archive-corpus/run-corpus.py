#!/usr/bin/env python3
"""Runs every archive of some sample folders through our plugins and an
independent tool, and prints a table per format and method.

    run-corpus.py [--build DIR] [--details FILE] [--timeout S] FOLDER...

Each file whose extension the program dispatches (the TAR family, ZIP, CAB,
ARJ, RAR; LZH is left to its own run) is listed with archive-probe under a
timeout and a memory limit, its peak memory measured, then extracted whole
("*.*"). The listing is compared with one made by another reader (Python's
zipfile and tarfile, lsar, 7z), the extracted files byte for byte with those
another tool extracts (7z, unar, GNU tar, gzip/bzip2/xz, arj). See README.md.
"""
import argparse
import collections
import hashlib
import io
import json
import lzma
import os
import resource
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile
import zlib

KINDS = {'zip': 'zip', 'cab': 'cab', 'arj': 'arj', 'rar': 'rar', 'tar': 'tar', 'tgz': 'tar', 'taz': 'tar',
         'bz2': 'tar', 'gz': 'tar', 'z': 'tar', 'tbz': 'tar', 'tbz2': 'tar', 'txz': 'tar', 'xz': 'tar'}
MEMORY_LIMIT = 3 << 30
# What Python's own readers raise on a damaged archive.
READ_ERRORS = (OSError, ValueError, EOFError, zipfile.BadZipFile, tarfile.TarError, NotImplementedError,
               RuntimeError, ArithmeticError, MemoryError, zlib.error, lzma.LZMAError)
ZIP_METHODS = {0: 'store', 1: 'shrink', 2: 'reduce', 3: 'reduce', 4: 'reduce', 5: 'reduce', 6: 'implode',
               8: 'deflate', 9: 'deflate64', 12: 'bzip2', 14: 'lzma', 93: 'zstd', 95: 'xz', 98: 'ppmd',
               99: 'aes'}
CAB_METHODS = {0: 'none', 1: 'mszip', 2: 'quantum', 3: 'lzx'}
ARJ_METHODS = {0: 'store', 1: 'm1', 2: 'm2', 3: 'm3', 4: 'm4'}
MAGICS = [(b'\x1f\x8b', 'gzip'), (b'BZh', 'bzip2'), (b'\x1f\x9d', 'compress'), (b'\xfd7zXZ\x00', 'xz'),
          (b'LZIP', 'lzip'), (b'\x28\xb5\x2f\xfd', 'zstd'), (b'\x04\x22\x4d\x18', 'lz4')]


def kind_of(path):
    name = os.path.basename(path).lower()
    ext = name.rsplit('.', 1)[-1] if '.' in name else ''
    return KINDS.get(ext)


def run_limited(argv, timeout, cwd=None):
    """Runs argv with a memory limit; gives (exit status or None on timeout, stdout, seconds)."""
    def limit():
        os.setsid()
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                            preexec_fn=limit, cwd=cwd)
    try:
        out, _ = proc.communicate(timeout=timeout)
        status = proc.returncode
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        status = None
    return status, out, time.monotonic() - start


def probe(build, kind, mode, archive, target=None, timeout=20):
    argv = ['/usr/bin/time', '-f', 'RSS %M', build + '/bin/archive-probe', build + '/archivers', kind, mode, archive]
    if target:
        argv.append(target)
    def limit():
        os.setsid()
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                            preexec_fn=limit)
    try:
        out, err = proc.communicate(timeout=timeout)
        hung = False
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, err = proc.communicate()
        hung = True
    seconds = time.monotonic() - start
    rss = 0
    for line in err.decode(errors='replace').splitlines():
        if line.startswith('RSS '):
            rss = int(line.split()[1]) // 1024
    return hung, out.decode(errors='replace'), seconds, rss, proc.returncode


def parse_listing(text):
    entries, result = [], None
    for line in text.splitlines():
        parts = line.split(' ')
        if parts[0] == 'E' and len(parts) == 4:
            name = b'' if parts[3] == '-' else bytes.fromhex(parts[3])
            entries.append((name.decode('utf-8', 'replace').rstrip('/'), int(parts[1])))
        elif parts[0] == 'R':
            result = parts[1]
    return entries, result


# ---- what the archive holds, by readers that are not libarchive

def compression_of(path):
    with open(path, 'rb') as f:
        head = f.read(8)
    for magic, name in MAGICS:
        if head.startswith(magic):
            return name
    return None


def inner_tar(path):
    """The tar the file is, or holds under one compression layer; None when it holds none. A tar has
    ustar's magic or at least one member: tarfile also takes the zero blocks a disk image starts with."""
    data = decompressed(path) if compression_of(path) else None
    try:
        if data is None:
            with open(path, 'rb') as f:
                data = f.read()
        t = tarfile.open(fileobj=io.BytesIO(data))
        if data[257:262] != b'ustar' and not t.getmembers():
            return None
        return t
    except READ_ERRORS:
        return None


def lsar_listing(path):
    status, out, _ = run_limited(['lsar', '-j', path], 30)
    if status != 0:
        return None
    try:
        return json.loads(out.decode('utf-8', 'replace'))
    except ValueError:
        return None


def is_volume_set(kind, path):
    if kind not in ('rar', 'zip'):
        return False
    listing = lsar_listing(path)
    return bool(listing) and len(listing.get('lsarProperties', {}).get('XADVolumes', [])) > 1


def reference_listing(kind, path):
    """[(name, size or None for what is not a regular file)] as another reader lists it, or None."""
    try:
        if kind == 'zip':
            with zipfile.ZipFile(path) as z:
                return [(i.filename, None if i.is_dir() or (i.external_attr >> 28) == 0xA else i.file_size)
                        for i in z.infolist()]
        if kind == 'tar':
            t = inner_tar(path)
            if t is not None:
                with t:
                    return [(m.name, m.size if m.isreg() else None) for m in t.getmembers()]
            data = decompressed(path)
            if data is None:
                return None
            name = os.path.basename(path)
            return [(name[:name.rfind('.')], len(data))]
        if kind == 'rar':
            listing = lsar_listing(path)
            if listing is None:
                return None
            return [(i.get('XADFileName', ''), None if i.get('XADIsDirectory') or i.get('XADIsLink') or
                     i.get('XADIsHardLink') else i.get('XADFileSize', 0)) for i in listing.get('lsarContents', [])]
        if kind in ('cab', 'arj'):
            status, out, _ = run_limited(['7z', 'l', '-slt', '-ba', path], 30)
            if status != 0:
                return None
            listing, item = [], {}
            for line in out.decode('utf-8', 'replace').splitlines() + ['']:
                if not line.strip():
                    if 'Path' in item:
                        folder = item.get('Folder') == '+' or 'D' in item.get('Attributes', '')
                        listing.append((item['Path'], None if folder else int(item.get('Size') or 0)))
                    item = {}
                elif ' = ' in line:
                    k, v = line.split(' = ', 1)
                    item[k] = v
            return listing
    except READ_ERRORS:
        return None
    return None


def decompressed(path):
    tool = {'gzip': 'gzip', 'compress': 'gzip', 'bzip2': 'bzip2', 'xz': 'xz', 'zstd': 'zstd',
            'lzip': 'lzip', 'lz4': 'lz4'}.get(compression_of(path) or '')
    if not tool or not shutil.which(tool):
        return None
    status, out, _ = run_limited([tool, '-dc', path], 60)
    return out if status == 0 else None


def method_of(kind, path):
    try:
        if kind == 'zip':
            with zipfile.ZipFile(path) as z:
                infos = z.infolist()
            methods = {('aes' if i.flag_bits & 1 else ZIP_METHODS.get(i.compress_type, 'm%d' % i.compress_type))
                       for i in infos if not i.is_dir()}
            volume = ' volume' if is_volume_set(kind, path) else ''
            return 'ZIP ' + ('/'.join(sorted(methods - {'store'}) or ['store']) if methods else 'empty') + volume
        if kind == 'rar':
            with open(path, 'rb') as f:
                head = f.read(1 << 20)
            volume = ' volume' if is_volume_set(kind, path) else ''
            if b'Rar!\x1a\x07\x01\x00' in head:
                return 'RAR5' + volume
            listing = lsar_listing(path) or {}
            items = listing.get('lsarContents', [])
            versions = {i.get('RARCompressionVersion') for i in items if i.get('RARCompressionMethod') != 48}
            versions.discard(None)
            if not items:
                return 'RAR4 (lsar reads none)'
            if not versions:
                return 'RAR4 store' + volume
            names = {15: '1.5', 20: '2.0', 26: '2.0', 29: '2.9', 36: '2.9'}
            return 'RAR4 v' + '/'.join(sorted({names.get(v, str(v)) for v in versions})) + volume
        if kind == 'tar':
            comp = compression_of(path) or 'none'
            t = inner_tar(path)
            if t is not None:
                t.close()
                return 'TAR tar+%s' % comp
            return '%s single' % comp if comp != 'none' else 'TAR (unreadable)'
        if kind == 'cab':
            with open(path, 'rb') as f:
                head = f.read(64)
            if head[:4] != b'MSCF':
                return 'CAB (no header)'
            flags = head[30] | head[31] << 8
            at = 36 + (4 + (head[36] | head[37] << 8) if flags & 4 else 0)
            kind_byte = head[at + 6] & 0x0F if len(head) > at + 6 else -1
            return 'CAB ' + CAB_METHODS.get(kind_byte, '?')
        if kind == 'arj':
            with open(path, 'rb') as f:
                data = f.read()
            first = data.find(b'\x60\xea')
            size = data[first + 2] | data[first + 3] << 8
            local = first + 4 + size + 4 + 2
            flags = data[local + 4 + 4]
            method = data[local + 4 + 5]
            return 'ARJ ' + ARJ_METHODS.get(method, '?') + (' volume' if flags & 4 else '')
    except READ_ERRORS + (IndexError,):
        pass
    return kind.upper() + ' (unreadable)'


def normalized(name):
    name = name.replace('\\', '/')
    while name.startswith('./'):
        name = name[2:]
    return name.rstrip('/')


def listed_right(ours, ref):
    """Same count, same plain-ASCII names, same sizes of the regular files."""
    if ref is None:
        return None
    if len(ours) != len(ref):
        return False
    ours_names = sorted(normalized(n) for n, _ in ours if n.isascii())
    ref_names = sorted(normalized(n) for n, _ in ref if n.isascii())
    if len(ours_names) == len(ref_names) and ours_names != ref_names:
        return False
    ref_sizes = {normalized(n): s for n, s in ref if s is not None}
    return all(ref_sizes.get(normalized(n), size) == size for n, size in ours)


# ---- extraction by another tool

def reference_extract(kind, path, folder):
    path = os.path.abspath(path)
    tools = {
        'zip': [['7z', 'x', '-y', '-o' + folder, path], ['unar', '-q', '-f', '-D', '-o', folder, path]],
        'rar': [['unar', '-q', '-f', '-D', '-o', folder, path], ['7z', 'x', '-y', '-o' + folder, path]],
        'cab': [['7z', 'x', '-y', '-o' + folder, path]],
        'arj': [['arj', 'x', '-y', path, folder + '/'], ['7z', 'x', '-y', '-o' + folder, path]],
        'tar': [['tar', '-xf', path, '-C', folder]],
    }[kind]
    # GNU tar takes a compressed file that holds no tar for an empty one.
    if kind == 'tar' and compression_of(path) and inner_tar(path) is None:
        tools = []
    for argv in tools:
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        status, _, _ = run_limited(argv, 60, cwd=folder)
        if status == 0:
            return True
    if kind == 'tar':
        data = decompressed(path)
        if data is not None:
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            name = os.path.basename(path)
            with open(os.path.join(folder, name[:name.rfind('.')]), 'wb') as f:
                f.write(data)
            return True
    return False


def files_of(folder):
    found = {}
    for root, dirs, names in os.walk(folder):
        for n in names:
            p = os.path.join(root, n)
            if os.path.isfile(p) and not os.path.islink(p):
                with open(p, 'rb') as f:
                    found[os.path.relpath(p, folder)] = hashlib.sha256(f.read()).hexdigest()
    return found


def compare_trees(ours, ref):
    """'right': every file ours holds has the bytes of one the other tool wrote, and none of those is
    missing; 'part': some are missing; 'wrong': ours holds bytes the other tool wrote nowhere."""
    theirs = set(ref.values())
    if any(digest not in theirs for digest in ours.values()):
        return 'wrong'
    return 'right' if theirs <= set(ours.values()) else 'part'


def run_one(build, path, scratch, timeout):
    kind = kind_of(path)
    row = {'file': path, 'kind': kind, 'method': method_of(kind, path)}
    hung, out, seconds, rss, _ = probe(build, kind, 'list', path, timeout=timeout)
    entries, result = parse_listing(out)
    row.update(list_seconds=round(seconds, 3), list_rss_mb=rss, listed=len(entries), list_result=result,
               list_hung=hung or len(entries) >= 1000000)
    # lsar lists a whole volume set from any of its parts; we list each part alone.
    ref = None if row['method'].endswith(' volume') else reference_listing(kind, path)
    row['ref_listed'] = None if ref is None else len(ref)
    row['listed_right'] = listed_right(entries, ref) if not row['list_hung'] else False
    ours_dir, ref_dir = os.path.join(scratch, 'ours'), os.path.join(scratch, 'ref')
    shutil.rmtree(ours_dir, ignore_errors=True)
    hung_x, out_x, seconds_x, rss_x, _ = probe(build, kind, 'extract', path, ours_dir, timeout=timeout)
    row.update(extract_seconds=round(seconds_x, 3), extract_rss_mb=rss_x, extract_hung=hung_x,
               extract_result=out_x.split()[1] if out_x.startswith('X ') else None)
    ours = files_of(ours_dir)
    ref_ok = reference_extract(kind, path, ref_dir)
    refs = files_of(ref_dir) if ref_ok else {}
    if hung_x:
        row['extraction'] = 'hung'
    elif not ref_ok and not ours:
        row['extraction'] = 'refused by both'
    elif not ref_ok:
        row['extraction'] = 'ours only'
    elif not ours and refs:
        row['extraction'] = 'refused'
    else:
        row['extraction'] = compare_trees(ours, refs)
    shutil.rmtree(ours_dir, ignore_errors=True)
    shutil.rmtree(ref_dir, ignore_errors=True)
    return row


def table(rows):
    groups = collections.OrderedDict()
    for r in sorted(rows, key=lambda r: r['method']):
        groups.setdefault(r['method'], []).append(r)
    lines = ['| format / method | tried | listed right (of comparable) | extracted right | part | refused | wrong '
             '| hung | ref. fails too / ours only | max list s | max list MB |',
             '|---|---|---|---|---|---|---|---|---|---|---|']
    total = collections.Counter()
    for method, rs in groups.items():
        c = collections.Counter()
        c['tried'] = len(rs)
        c['listed'] = sum(1 for r in rs if r['listed_right'])
        c['comparable'] = sum(1 for r in rs if r['listed_right'] is not None)
        c['right'] = sum(1 for r in rs if r['extraction'] == 'right')
        c['part'] = sum(1 for r in rs if r['extraction'] == 'part')
        c['refused'] = sum(1 for r in rs if r['extraction'] == 'refused')
        c['wrong'] = sum(1 for r in rs if r['extraction'] == 'wrong')
        c['hung'] = sum(1 for r in rs if r['list_hung'] or r['extract_hung'])
        c['both'] = sum(1 for r in rs if r['extraction'] in ('refused by both', 'ours only'))
        total.update(c)
        lines.append('| %s | %d | %d/%d | %d | %d | %d | %d | %d | %d | %.2f | %d |' % (
            method, c['tried'], c['listed'], c['comparable'], c['right'], c['part'], c['refused'], c['wrong'], c['hung'], c['both'],
            max(r['list_seconds'] for r in rs), max(r['list_rss_mb'] for r in rs)))
    lines.append('| **all** | %d | %d/%d | %d | %d | %d | %d | %d | %d | %.2f | %d |' % (
        total['tried'], total['listed'], total['comparable'], total['right'], total['part'], total['refused'], total['wrong'],
        total['hung'], total['both'], max(r['list_seconds'] for r in rows), max(r['list_rss_mb'] for r in rows)))
    return '\n'.join(lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default=os.path.join(here, '..', '..', 'build'))
    parser.add_argument('--details', help='write one JSON line per archive here')
    parser.add_argument('--timeout', type=float, default=20)
    parser.add_argument('folders', nargs='+')
    args = parser.parse_args()
    files = sorted(os.path.join(root, n) for folder in args.folders for root, _, names in os.walk(folder)
                   for n in names if kind_of(n))
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        for i, path in enumerate(files):
            print('[%d/%d] %s' % (i + 1, len(files), path), file=sys.stderr)
            rows.append(run_one(os.path.abspath(args.build), path, scratch, args.timeout))
    if args.details:
        with open(args.details, 'w') as f:
            for r in rows:
                f.write(json.dumps(r) + '\n')
    print(table(rows))


if __name__ == '__main__':
    main()
