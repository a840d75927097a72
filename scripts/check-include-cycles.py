#!/usr/bin/env python3
"""Fails when the modules under src/ include each other in a cycle.

A module is a header and the sources that implement it (a .cpp whose first
own include is that header); A uses B when a file of A includes B's header.
"""
import os
import re
import sys
from collections import defaultdict, deque

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def source_files(src):
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith(('.h', '.cpp')):
                yield os.path.relpath(os.path.join(folder, name), src)


def included_headers(src, path, headers, by_name):
    with open(os.path.join(src, path), encoding='utf-8', errors='replace') as f:
        text = f.read()
    for name in INCLUDE.findall(text):
        candidates = [os.path.normpath(os.path.join(os.path.dirname(path), name)), os.path.normpath(name)]
        # A bare name found through another folder's include root.
        if len(by_name.get(name, ())) == 1:
            candidates += by_name[name]
        found = next((c for c in candidates if c in headers), None)
        if found:
            yield found


def stem(path):
    return path.rsplit('.', 1)[0]


def module_graph(src):
    files = sorted(source_files(src))
    headers = {f for f in files if f.endswith('.h')}
    by_name = defaultdict(list)
    for header in headers:
        by_name[os.path.basename(header)].append(header)
    uses = defaultdict(dict)
    for path in files:
        included = list(included_headers(src, path, headers, by_name))
        own = stem(path)
        if path.endswith('.cpp') and own + '.h' not in headers and included:
            own = stem(included[0])
        for header in included:
            if stem(header) != own:
                uses[own].setdefault(stem(header), path)
    return uses


def cycles(uses):
    """Strongly connected components with more than one module (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in uses.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(uses):
        if node not in index:
            visit(node)
    return found


def shortest_cycle(uses, start, members):
    """One shortest path from start back to start inside the component."""
    previous = {start: None}
    queue = deque([start])
    while queue:
        node = queue.popleft()
        for nxt in sorted(uses.get(node, ())):
            if nxt not in members:
                continue
            if nxt == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if nxt not in previous:
                previous[nxt] = node
                queue.append(nxt)
    return [start]


def main():
    status = 0
    for src in sys.argv[1:] or ['src']:
        uses = module_graph(src)
        found = cycles(uses)
        for component in found:
            path = shortest_cycle(uses, component[0], set(component))
            print(f'include cycle in {src}/ among ' + ', '.join(component) + ':')
            for a, b in zip(path, path[1:]):
                print(f'  {a} -> {b}  ({uses[a][b]} includes it)')
        if found:
            status = 1
        else:
            print(f'no include cycles between the modules of {src}/')
    return status


if __name__ == '__main__':
    sys.exit(main())
