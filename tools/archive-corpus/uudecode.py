#!/usr/bin/env python3
"""Decodes uuencoded or base64 (begin-base64) files: uudecode.py OUT_DIR FILE.uu...

Each FILE.uu becomes OUT_DIR/FILE (the name without ".uu"). Lines are decoded
by their own length character, so padding and trailing garbage are ignored."""
import base64
import os
import sys


def uu_line(line):
    count = (line[0] - 32) & 0x3F
    out = bytearray()
    body = line[1:]
    for i in range(0, len(body), 4):
        group = [(c - 32) & 0x3F for c in body[i:i + 4].ljust(4, b'`')]
        out += bytes([(group[0] << 2 | group[1] >> 4) & 0xFF,
                      (group[1] << 4 | group[2] >> 2) & 0xFF,
                      (group[2] << 6 | group[3]) & 0xFF])
    return bytes(out[:count])


def decode(text):
    lines = text.split(b'\n')
    start = next((i for i, l in enumerate(lines) if l.startswith(b'begin')), None)
    if start is None:
        return None
    is_base64 = lines[start].startswith(b'begin-base64')
    data = bytearray()
    for line in lines[start + 1:]:
        line = line.rstrip(b'\r')
        if line in (b'end', b'===='):
            break
        if not line:
            continue
        data += base64.b64decode(line) if is_base64 else uu_line(line)
    return bytes(data)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for path in sys.argv[2:]:
        with open(path, 'rb') as f:
            data = decode(f.read())
        if data is None:
            print('not encoded: ' + path, file=sys.stderr)
            continue
        name = os.path.basename(path)
        with open(os.path.join(out_dir, name[:-3] if name.endswith('.uu') else name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
