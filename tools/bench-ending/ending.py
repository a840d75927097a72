#!/usr/bin/env python3
"""Times how the program ends, and checks that running copies keep their own
work folders. See README.md.

    ending.py --program BUILD/bin/vemo-search --probe BUILD/bin/vemo-window-probe \
              --plugins BUILD/archivers --samples DIR [--runs N]

--samples is a folder that `bench-viewer --samples DIR` wrote (spin.arj).
"""
import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def environment(home, **extra):
    env = dict(os.environ)
    env.update({
        'QT_QPA_PLATFORM': 'offscreen',
        'XDG_CACHE_HOME': os.path.join(home, 'cache'),
        'XDG_CONFIG_HOME': os.path.join(home, 'config'),
        'XDG_RUNTIME_DIR': os.path.join(home, 'runtime'),
        'TMPDIR': os.path.join(home, 'tmp'),
    })
    for folder in ('cache', 'config', 'runtime', 'tmp'):
        os.makedirs(os.path.join(home, folder), mode=0o700, exist_ok=True)
    env.update(extra)
    return env


def work_folders(home):
    base = os.path.join(home, 'cache', 'vemo-search')
    if not os.path.isdir(base):
        return []
    return sorted(os.path.join(base, name) for name in os.listdir(base)
                  if os.path.isdir(os.path.join(base, name)))


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.005)
    return condition()


def processes_using(folder):
    count = 0
    for pid in os.listdir('/proc'):
        if not pid.isdigit():
            continue
        try:
            with open(f'/proc/{pid}/cmdline', 'rb') as f:
                count += folder.encode() in f.read()
        except OSError:
            pass
    return count


class SlowCompanion:
    """Listens on $XDG_RUNTIME_DIR/Tavrenic and answers every request with
    ACK LF, one byte every `gap` seconds."""

    def __init__(self, runtime, gap):
        self.gap = gap
        self.requests = []
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(os.path.join(runtime, 'Tavrenic'))
        self.server.listen(4)
        self.server.settimeout(0.05)
        self.stop = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stop:
            try:
                conn, _ = self.server.accept()
            except socket.timeout:
                continue
            with conn:
                self.converse(conn)

    def converse(self, conn):
        buffer = b''
        while not self.stop:
            while b'\n' not in buffer:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                buffer += chunk
            line, buffer = buffer.split(b'\n', 1)
            words = line.split(b' ')
            if len(words) == 3 and words[0] == b'POKE':
                length = int(words[2])
                while len(buffer) < length:
                    chunk = conn.recv(4096)
                    if not chunk:
                        return
                    buffer += chunk
                line = b'POKE ' + words[1] + b" '" + buffer[:length] + b"'"
                buffer = buffer[length:]
            self.requests.append(line.decode('utf-8', 'replace'))
            try:
                for byte in b'ACK\n':
                    time.sleep(self.gap)
                    conn.sendall(bytes([byte]))
            except OSError:
                return

    def close(self):
        self.stop = True
        self.thread.join()
        self.server.close()


def time_after_line(argv, env, line, timeout=120):
    """Starts argv, waits for `line` on its output, then gives the seconds to its exit and its status."""
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    for got in proc.stdout:
        if got.decode(errors='replace').strip() == line:
            break
    else:
        proc.wait()
        return None, proc.returncode
    start = time.monotonic()
    proc.stdout.read()
    proc.wait(timeout)
    return time.monotonic() - start, proc.returncode


def start_program(program, env):
    """The program started, once its work folder exists and it had a second to show its windows."""
    home = os.path.dirname(env['XDG_CACHE_HOME'])
    before = set(work_folders(home))
    proc = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    wait_for(lambda: set(work_folders(home)) - before, 30)
    time.sleep(1)
    mine = sorted(set(work_folders(home)) - before)
    return proc, mine


def terminate_and_time(proc):
    start = time.monotonic()
    proc.send_signal(signal.SIGTERM)
    proc.wait(60)
    return time.monotonic() - start


def sigterm_during_extraction(args, runs):
    """The probe previews spin.arj and sends itself SIGTERM once arj runs."""
    times = []
    for _ in range(runs):
        home = tempfile.mkdtemp()
        tree = os.path.join(home, 'tree')
        os.makedirs(tree)
        shutil.copy(os.path.join(args.samples, 'spin.arj'), tree)
        env = environment(home, LD_LIBRARY_PATH=args.plugins, VEMO_ARCHIVER_CHILD_BASE_MS='120000')
        seconds, status = time_after_line([args.probe, 'signal-during-extraction', tree], env, 'extracting')
        staging = env['TMPDIR']
        gone = wait_for(lambda: processes_using(staging) == 0 and not os.listdir(staging), 30)
        print(f'  SIGTERM during extraction: exit after {seconds * 1000:.0f} ms, status {status}, '
              f'arj and staging gone: {gone}, work folders left: {len(work_folders(home))}')
        times.append(seconds)
        shutil.rmtree(home, ignore_errors=True)
    return times


def closing_with_companion(args, runs, gap):
    """The real program, closed by SIGTERM (which runs the closing sequence), with a
    companion answering one byte every `gap` seconds, or none (gap None)."""
    times = []
    for _ in range(runs):
        home = tempfile.mkdtemp()
        env = environment(home, LD_LIBRARY_PATH=args.plugins)
        companion = SlowCompanion(env['XDG_RUNTIME_DIR'], gap) if gap else None
        proc, _ = start_program(args.program, env)
        seconds = terminate_and_time(proc)
        requests = companion.requests if companion else []
        if companion:
            companion.close()
        print(f'  companion {"every %.1f s" % gap if gap else "absent"}: exit {seconds * 1000:.0f} ms after SIGTERM, '
              f'status {proc.returncode}, requests {requests}')
        times.append(seconds)
        shutil.rmtree(home, ignore_errors=True)
    return times


def two_copies(args):
    home = tempfile.mkdtemp()
    env = environment(home, LD_LIBRARY_PATH=args.plugins)
    first, first_folders = start_program(args.program, env)
    second, second_folders = start_program(args.program, env)
    marker = os.path.join(second_folders[0], 'kept.txt') if second_folders else None
    if marker:
        with open(marker, 'w') as f:
            f.write('second copy\n')
    print(f'  first copy\'s work folder {first_folders}, second\'s {second_folders}')
    terminate_and_time(first)
    print(f'  after the first closed: its folder exists: {any(map(os.path.exists, first_folders))}; '
          f'the second\'s file kept: {bool(marker) and os.path.exists(marker)}')
    second.send_signal(signal.SIGKILL)
    second.wait()
    left = work_folders(home)
    third, _ = start_program(args.program, env)
    print(f'  after kill -9 of the second: left {len(left)} folder(s); after a new start: '
          f'the killed one\'s exists: {any(map(os.path.exists, left))}')
    terminate_and_time(third)
    print(f'  after all closed: {len(work_folders(home))} work folder(s)')
    shutil.rmtree(home, ignore_errors=True)


def summary(name, times):
    times = [t for t in times if t is not None]
    if times:
        print(f'{name}: median {statistics.median(times) * 1000:.0f} ms, '
              f'range {min(times) * 1000:.0f}-{max(times) * 1000:.0f} ms over {len(times)} runs')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', required=True)
    parser.add_argument('--probe', required=True)
    parser.add_argument('--plugins', required=True)
    parser.add_argument('--samples', required=True)
    parser.add_argument('--runs', type=int, default=5)
    args = parser.parse_args()
    for name in ('program', 'probe', 'plugins', 'samples'):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    print('SIGTERM during an extraction (spin.arj, arj limited to 120 s):')
    extraction = sigterm_during_extraction(args, args.runs)
    print('Closing with a companion answering one byte every 1.1 s:')
    slow = closing_with_companion(args, args.runs, 1.1)
    print('Closing without a companion:')
    alone = closing_with_companion(args, args.runs, None)
    print('Two running copies:')
    two_copies(args)
    summary('SIGTERM during an extraction to exit', extraction)
    summary('closing, slow companion', slow)
    summary('closing, no companion', alone)


if __name__ == '__main__':
    sys.exit(main())
