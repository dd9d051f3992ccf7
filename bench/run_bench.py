#!/usr/bin/env python3
"""Runs every benchmark and prints one table of ratios against the peers
measured in the same run.

    bench/run_bench.py [--build DIR] [--idle-seconds N] [--idle-runs N] [--runs N] [--quick]
                       [--only PART ...]

The editor is measured through its real front ends and key loop: the
headless one with a key script, the terminal on a pseudo-terminal that this
script plays the terminal for, the window under Xvfb. The peers are vim
(vim -u NONE with `set ruler`) and nano in the same pseudo-terminal, xterm
with vim for the window, a plain glyph copy loop for redraws, glibc's memmem
for search, Python's hz codec and iconv for conversions. Instruction counts
come from callgrind, times are medians of repeated runs. Each benchmark
program's own output goes to DIR/bench/logs/.
"""

import argparse
import fcntl
import glob
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Keys as an xterm sends them.
ALT_F6 = b"\x1b[17;3~"
CTRL_F3 = b"\x1b[1;5R"
DOWN, RIGHT, PGDN = b"\x1b[B", b"\x1b[C", b"\x1b[6~"

VIM = ["vim", "-u", "NONE", "-N", "-n", "-i", "NONE", "--cmd", "set enc=utf-8 fencs=cp936", "-c", "set ruler"]
NANO = ["nano", "--ignorercfiles", "--constantshow"]


class Table:
    def __init__(self):
        self.rows = []

    def add(self, what, ours, peer, peer_name, goal=None, unit="", below=None):
        """goal: the ratio ours / peer to reach at most; below: a value ours must stay under."""
        ratio = ours / peer if ours is not None and peer else None
        met = None
        if goal is not None and ratio is not None:
            met = ratio <= goal
        if below is not None and ours is not None:
            met = ours < below
        self.rows.append((what, ours, peer, peer_name, ratio, goal if below is None else f"< {below:g}", met, unit))

    def note(self, what, text):
        self.rows.append((what, None, None, text, None, None, None, ""))

    def print(self):
        def num(v, unit):
            if v is None:
                return "-"
            if unit == "instr":
                return f"{v / 1000:.1f}k" if v < 1e6 else f"{v / 1e6:.2f}M"
            if unit == "s":
                return f"{v * 1000:.2f} ms" if v < 1 else f"{v:.2f} s"
            if unit == "KB":
                return f"{v / 1024:.1f} MB"
            if unit == "B":
                return f"{v:.0f} B"
            if isinstance(v, float) and v < 100:
                return f"{v:.2f}"
            return f"{v:.0f}"

        header = ("what", "ours", "peer", "peer is", "ratio", "goal", "met")
        lines = []
        for what, ours, peer, name, ratio, goal, met, unit in self.rows:
            lines.append((what, num(ours, unit), num(peer, unit), name,
                          "-" if ratio is None else f"{ratio:.2f}",
                          "" if goal is None else goal if isinstance(goal, str) else f"<= {goal:g}",
                          "" if met is None else ("yes" if met else "NO")))
        widths = [max(len(r[i]) for r in lines + [header]) for i in range(len(header))]
        fmt = "  ".join("{:<%d}" % w for w in widths)
        print(fmt.format(*header))
        print("  ".join("-" * w for w in widths))
        for line in lines:
            print(fmt.format(*line).rstrip())


def callgrind_total(path):
    total = None
    with open(path) as f:
        for line in f:
            if line.startswith("totals:") or line.startswith("summary:"):
                total = int(line.split()[1])
    return total


def callgrind_prefix(out):
    return ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out]


class PtySession:
    """A program on a pseudo-terminal; this side answers what a terminal is
    asked (cursor position reports) and counts what the program writes."""

    def __init__(self, argv, rows, cols, env=None, cwd=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                if cwd:
                    os.chdir(cwd)
                os.environ.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
                os.environ.update(env or {})
                os.execvp(argv[0], argv)
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.output = b""
        self.status = None
        self.rusage = None

    def pump(self, quiet, limit=30.0):
        """Reads until the program wrote nothing for `quiet` seconds; returns what it wrote."""
        got = b""
        end = time.time() + limit
        last = time.time()
        while time.time() < end:
            r, _, _ = select.select([self.fd], [], [], quiet)
            if not r:
                if time.time() - last >= quiet:
                    break
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                break
            if not data:
                break
            got += data
            last = time.time()
            if b"\x1b[6n" in data:
                os.write(self.fd, b"\x1b[2;2R")
        self.output += got
        return got

    def pump_until(self, needle, limit=60.0):
        """Reads until the output holds needle; True when it came."""
        end = time.time() + limit
        while needle not in self.output and time.time() < end:
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if not r:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return False
            if not data:
                return False
            self.output += data
            if b"\x1b[6n" in data:
                os.write(self.fd, b"\x1b[2;2R")
        return needle in self.output

    def send(self, data):
        os.write(self.fd, data)

    def wait(self, limit=30.0):
        end = time.time() + limit
        while time.time() < end:
            pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status, self.rusage = status, rusage
                return True
            self.pump(0.05, 0.2)
        return False

    def kill(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            _, self.status, self.rusage = os.wait4(self.pid, 0)
        os.close(self.fd)


class Bench:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.runs = args.runs
        self.idle_seconds = args.idle_seconds
        self.quick = args.quick
        self.idle_runs = args.idle_runs
        self.parts = set(args.only or PARTS)
        self.logs = os.path.join(self.build, "bench", "logs")
        os.makedirs(self.logs, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="kvbench.")
        self.table = Table()
        program = self.program_dir()
        self.editor = os.path.join(program, "KVCGA")
        self.env = {"KVZK": program, "NOLOGO": "1"}
        self.settle = 0.15
        self.make_files()

    def program_dir(self):
        """The editor in a program directory of its own, as the tests run it:
        links to the build's programs and the data the editor only reads, and
        copies of the dictionaries as built (build/shipped/), not the build's
        own, which an editor run from the build changes as it learns."""
        listed = os.path.join(self.build, "tests", "generated", "program_files.txt")
        if not os.path.exists(listed):
            print(f"  no {listed}: the editor runs from {self.build} itself", file=sys.stderr)
            return self.build
        program = self.path("program")
        os.makedirs(program)
        for line in open(listed):
            kind, _, source = line.rstrip("\n").partition(" ")
            if not os.path.exists(source):
                continue  # a table method without phrases
            to = os.path.join(program, os.path.basename(source))
            if kind == "saved":
                shutil.copyfile(source, to)
                continue
            try:
                os.link(source, to)
            except OSError:
                shutil.copy2(source, to)
        return program

    # --- inputs ----------------------------------------------------------------

    def make_files(self):
        # English prose: words of a fixed list in a changing order, lines of
        # 40 to 78 columns.
        words = ("the quick brown fox jumps over lazy dog and then some more words of text that a person "
                 "might write in a letter or a report about their work today").split()
        seed = 7
        with open(self.path("ascii.txt"), "w") as f:
            f.write("The quick brown fox.\n")
            for i in range(400):
                line = ""
                seed = (seed * 1103515245 + 12345) % 2**31
                width = 40 + seed % 39
                while True:
                    seed = (seed * 1103515245 + 12345) % 2**31
                    word = words[seed % len(words)]
                    if len(line) + len(word) + 1 > width:
                        break
                    line += (" " if line else "") + word
                f.write(line + "\n")
        # GB2312 prose: the characters of the first hanzi level in turn.
        chars = [bytes([0xB0 + (i // 94) % 40, 0xA1 + i % 94]) for i in range(3000)]
        with open(self.path("gb.txt"), "wb") as f:
            for i in range(400):
                line = b"".join(chars[(i * 31 + k) % len(chars)] for k in range(34))
                f.write(line + b"\xa1\xa3\n")
        with open(self.path("utf8.txt"), "wb") as f:
            f.write(open(self.path("gb.txt"), "rb").read().decode("gb2312").encode("utf-8"))
        with open(self.path("quit.keys"), "w") as f:
            f.write("^F3\n")
        open(self.path("empty.keys"), "w").close()
        # Files of 64 KB for memory.
        with open(self.path("big.txt"), "wb") as f:
            data = open(self.path("gb.txt"), "rb").read()
            f.write((data * 3)[:64000])

    def path(self, name):
        return os.path.join(self.work, name)

    def fresh(self):
        for name in ("autosave.kvx",):
            try:
                os.remove(self.path(name))
            except FileNotFoundError:
                pass

    def log(self, name, text):
        with open(os.path.join(self.logs, name), "w") as f:
            f.write(text)

    def run_program(self, name, argv, timeout=1800):
        print(f"  {name} ...", file=sys.stderr, flush=True)
        r = subprocess.run(argv, cwd=self.build, capture_output=True, text=True, timeout=timeout)
        self.log(name + ".txt", r.stdout + r.stderr)
        return r.stdout

    # --- the editor and its peers in a pseudo-terminal ---------------------------------
    # Each is started and taken to its first wait for a key with the text
    # shown: the editor's start screen is ended with a key, as a user does.

    def ours_term(self, name, rows=11, cols=80, prefix=(), limit=60.0):
        self.fresh()
        s = PtySession(list(prefix) + [self.editor, "--ui=term", name], rows, cols, self.env, self.work)
        s.pump_until(b"KAVORI", limit)
        s.send(b" ")
        s.pump_until("拼音".encode(), limit)  # the BottomLine of the main loop
        return s

    def vim_term(self, name, rows=11, cols=80, prefix=(), limit=60.0):
        s = PtySession(list(prefix) + VIM + [name], rows, cols, None, self.work)
        s.pump_until(b"Top", limit)
        return s

    def nano_term(self, name, rows=11, cols=80, prefix=(), limit=60.0):
        s = PtySession(list(prefix) + NANO + [name], rows, cols, None, self.work)
        s.pump_until(b"^X", limit)
        return s

    def bytes_per(self, session, keys, settle):
        counts = []
        for k in keys:
            session.send(k)
            counts.append(len(session.pump(settle)))
        return statistics.mean(counts)

    def terminal_bytes(self):
        print("terminal bytes ...", file=sys.stderr, flush=True)
        for rows in (11, 25):
            for name, label in (("ascii.txt", "ASCII"), ("gb.txt", "GB2312")):
                got = {}
                for peer in ("ours", "vim", "nano"):
                    if peer == "nano" and (label != "ASCII" or not shutil.which("nano")):
                        continue
                    s = {"ours": self.ours_term, "vim": self.vim_term, "nano": self.nano_term}[peer](name, rows)
                    s.pump(self.settle)
                    if peer == "ours":
                        s.send(ALT_F6)  # ASCII input: the BottomLine shows the position, as the ruler does
                        s.pump(self.settle)
                    # To line 3, column 10.
                    for k in [DOWN, DOWN] + [RIGHT] * 9:
                        s.send(k)
                        s.pump(self.settle)
                    if peer == "vim":
                        s.send(b"i")
                        s.pump(self.settle)
                    typed = self.bytes_per(s, [b"x", b"y", b"z", b"w", b"v"], self.settle)
                    if peer == "vim":
                        s.send(b"\x1b")
                        s.pump(self.settle)
                    moved = self.bytes_per(s, [DOWN] * 5, self.settle)
                    paged = self.bytes_per(s, [PGDN] * 3, self.settle)
                    s.kill()
                    got[peer] = (typed, moved, paged)
                for i, what in enumerate(("typed key", "cursor down", "PageDown")):
                    desc = f"terminal bytes per {what}, {label} file, 80x{rows}"
                    self.table.add(desc, got["ours"][i], got["vim"][i], "vim -u NONE, ruler", 1, "B")
                    if "nano" in got:
                        # nano keeps four rows for itself: at 80x11 it shows 7 of text, the editor 10.
                        name = "nano --constantshow" + (" (7 rows of text)" if rows == 11 else "")
                        self.table.add(desc, got["ours"][i], got["nano"][i], name, 1, "B")

    # --- start-up --------------------------------------------------------------------

    def startup(self):
        print("start-up ...", file=sys.stderr, flush=True)
        # Headless: to the first wait for a key, where the empty key script
        # ends the run. The screen dump the script's end writes for tests
        # goes to a directory that does not exist, so none is written.
        def ours_headless(name):
            return [self.editor, "--ui=headless", "--keys=" + self.path("empty.keys"),
                    "--dump=" + self.path("no-such-directory"), name]

        def vim_batch(name, *settings):
            return ["vim", "-u", "NONE", "-N", "-n", "-i", "NONE", "-es", *settings, "-c", "q", name]

        def instructions(argv, env=None):
            out = self.path("cg.out")
            self.fresh()
            subprocess.run(callgrind_prefix(out) + argv, cwd=self.work, env={**os.environ, **(env or {})},
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return callgrind_total(out)

        def wall(argv, env=None):
            # posix_spawn: no copy of this script's memory to set up first.
            times = []
            environ = {**os.environ, **(env or {})}
            here = os.getcwd()
            os.chdir(self.work)
            try:
                devnull = os.open(os.devnull, os.O_RDWR)
                actions = [(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1),
                           (os.POSIX_SPAWN_DUP2, devnull, 2)]
                for _ in range(self.runs * 3):
                    self.fresh()
                    t = time.perf_counter()
                    pid = os.posix_spawnp(argv[0], argv, environ, file_actions=actions)
                    os.waitpid(pid, 0)
                    times.append(time.perf_counter() - t)
                os.close(devnull)
            finally:
                os.chdir(here)
            return statistics.median(times)

        self.table.add("start-up to the first key wait, headless (instructions)",
                       instructions(ours_headless("ascii.txt"), self.env), instructions(vim_batch("ascii.txt")),
                       "vim -u NONE -es", 1, "instr")
        self.table.add("start-up to the first key wait, headless (time)", wall(ours_headless("ascii.txt"), self.env),
                       wall(vim_batch("ascii.txt")), "vim -u NONE -es", 1, "s")
        # The GB2312 file's text as UTF-8, which the editor reads into GB2312.
        self.table.add("start-up to the first key wait, headless, UTF-8 file (instructions)",
                       instructions(ours_headless("utf8.txt"), self.env),
                       instructions(vim_batch("utf8.txt", "--cmd", "set enc=utf-8 fencs=utf-8")),
                       "vim -u NONE -es, UTF-8", 1, "instr")

        def term_instructions(make, quit_keys):
            out = self.path("cg.out")
            s = make("ascii.txt", 11, 80, callgrind_prefix(out), 120.0)
            s.send(quit_keys)
            s.wait(120)
            s.kill()
            return callgrind_total(out)

        def term_wall(make, quit_keys):
            # From the start to the first wait for a key, the text shown.
            times = []
            for _ in range(self.runs):
                t = time.perf_counter()
                s = make("ascii.txt", 11, 80)
                times.append(time.perf_counter() - t)
                s.send(quit_keys)
                s.wait(30)
                s.kill()
            return statistics.median(times)

        self.table.add("start-up and quit, terminal 80x11 (instructions)",
                       term_instructions(self.ours_term, CTRL_F3), term_instructions(self.vim_term, b":q\r"),
                       "vim -u NONE, ruler", 1, "instr")
        self.table.add("start-up to the first screen, terminal 80x11 (time)", term_wall(self.ours_term, CTRL_F3),
                       term_wall(self.vim_term, b":q\r"), "vim -u NONE, ruler", 1, "s")

    # --- memory ----------------------------------------------------------------------------

    def memory(self):
        print("memory ...", file=sys.stderr, flush=True)

        # Peak resident memory as /usr/bin/time reports it for the program
        # it starts (a child of this script would count this script's pages).
        def measured(argv):
            out = self.path("rss.%d" % len(os.listdir(self.work)))
            return ["/usr/bin/time", "-o", out, "-f", "%M"] + argv, out

        def read_kb(out):
            try:
                return int(open(out).read().split()[-1])
            except (OSError, ValueError, IndexError):
                return None

        argv, out = measured([self.editor, "--ui=headless", "--keys=" + self.path("quit.keys"), "big.txt"])
        self.fresh()
        subprocess.run(argv, cwd=self.work, env={**os.environ, **self.env}, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ours = read_kb(out)
        argv, out = measured(["vim", "-u", "NONE", "-N", "-n", "-i", "NONE", "-es", "--cmd",
                              "set enc=utf-8 fencs=cp936", "-c", "q", "big.txt"])
        subprocess.run(argv, cwd=self.work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.table.add("peak memory, headless, 64 KB GB2312 file", ours, read_kb(out), "vim -u NONE -es", 1, "KB")

        def term_rss(make, keys):
            prefix, out = measured([])
            s = make("big.txt", 11, 80, prefix)
            for k in keys:
                s.send(k)
                s.pump(self.settle)
            s.wait(30)
            s.kill()
            return read_kb(out)

        self.table.add("peak memory, terminal, 64 KB GB2312 file, 3 PageDowns",
                       term_rss(self.ours_term, [PGDN] * 3 + [CTRL_F3]),
                       term_rss(self.vim_term, [PGDN] * 3 + [b":q\r"]), "vim -u NONE, ruler", 1, "KB")

    # --- instructions per key through the key loop ------------------------------------------

    def key_instructions(self):
        print("instructions per key ...", file=sys.stderr, flush=True)
        n = 10 if self.quick else 20

        def headless(keys_text):
            out = self.path("cg.out")
            self.fresh()
            script = self.path("keys.script")
            with open(script, "w") as f:
                f.write(keys_text)
            subprocess.run(callgrind_prefix(out) + [self.editor, "--ui=headless", "--keys=" + script, "gb.txt"],
                           cwd=self.work, env={**os.environ, **self.env}, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return callgrind_total(out)

        setup = "@F6 DOWN DOWN " + "RIGHT " * 9
        base = headless(setup + '"x" ^F3 "N"\n')
        typed = headless(setup + '"x' + "y" * n + '" ^F3 "N"\n')
        paged_base = headless(setup + "^F3\n")
        paged = headless(setup + "PGDN " * n + "^F3\n")
        ours_typed_headless = (typed - base) / n
        ours_paged_headless = (paged - paged_base) / n

        def in_pty(make, before, keys, after):
            out = self.path("cg.out")
            s = make("gb.txt", 11, 80, callgrind_prefix(out), 120.0)
            s.pump(0.5)
            for k in before:
                s.send(k)
                s.pump(0.5)
            for k in keys:
                s.send(k)
                s.pump(0.4)
            for k in after:
                s.send(k)
                s.pump(0.5)
            s.wait(120)
            s.kill()
            return callgrind_total(out)

        move = [DOWN, DOWN] + [RIGHT] * 9
        ours_base = in_pty(self.ours_term, [ALT_F6] + move + [b"x"], [], [CTRL_F3, b"N"])
        ours_keys = in_pty(self.ours_term, [ALT_F6] + move + [b"x"], [b"y"] * n, [CTRL_F3, b"N"])
        vim_base = in_pty(self.vim_term, move + [b"ix"], [], [b"\x1b:q!\r"])
        vim_keys = in_pty(self.vim_term, move + [b"ix"], [b"y"] * n, [b"\x1b:q!\r"])
        vim_typed = (vim_keys - vim_base) / n
        self.table.add("typed key, headless key loop (instructions)", ours_typed_headless, vim_typed,
                       "vim in a terminal", 1, "instr")
        self.table.add("typed key, terminal 80x11 (instructions)", (ours_keys - ours_base) / n, vim_typed,
                       "vim in a terminal", 1, "instr")
        ours_pbase = in_pty(self.ours_term, [ALT_F6], [], [CTRL_F3])
        ours_pkeys = in_pty(self.ours_term, [ALT_F6], [PGDN] * n, [CTRL_F3])
        vim_pbase = in_pty(self.vim_term, [], [], [b":q\r"])
        vim_pkeys = in_pty(self.vim_term, [], [PGDN] * n, [b":q\r"])
        vim_paged = (vim_pkeys - vim_pbase) / n
        self.table.add("PageDown, headless key loop (instructions)", ours_paged_headless, vim_paged,
                       "vim in a terminal", 1, "instr")
        self.table.add("PageDown, terminal 80x11 (instructions)", (ours_pkeys - ours_pbase) / n, vim_paged,
                       "vim in a terminal", 1, "instr")

    # --- the window -----------------------------------------------------------------------

    def start_xvfb(self):
        if not shutil.which("Xvfb"):
            return None, None
        for number in range(90, 140):
            if os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            p = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    return p, f":{number}"
                time.sleep(0.1)
            p.kill()
        return None, None

    def window(self):
        print("window ...", file=sys.stderr, flush=True)
        xvfb, display = self.start_xvfb()
        if not xvfb:
            self.table.note("window", "Xvfb is not installed: not measured")
            return
        try:
            have_xterm = shutil.which("xterm") is not None
            if "window" in self.parts:
                self.window_measures(display, have_xterm)
            if "idle" in self.parts:
                self.idle(display, have_xterm)
        finally:
            xvfb.kill()
            xvfb.wait()

    def ours_window(self, display, prefix=(), dump_frames=True):
        """The editor's window; with dump_frames each frame shown is also
        written out, which tells when the first one is up."""
        self.fresh()
        dump = self.path("dump")
        os.makedirs(dump, exist_ok=True)
        for f in glob.glob(dump + "/*"):
            os.remove(f)
        env = {**os.environ, **self.env, "DISPLAY": display}
        if dump_frames:
            env["KV_SDL_DUMP"] = dump
        p = subprocess.Popen(list(prefix) + [self.editor, "--ui=sdl", "--scale=1", "ascii.txt"], cwd=self.work,
                             env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        return p, os.path.join(dump, "frame.txt")

    def xterm_vim(self, display, prefix=(), vim_args=("-c", "q"), vim_prefix=()):
        env = {**os.environ, "DISPLAY": display, "LANG": "C.UTF-8"}
        argv = list(prefix) + ["xterm", "-geometry", "80x25", "-e"] + list(vim_prefix) + \
            ["vim", "-u", "NONE", "-N", "-n", "-i", "NONE", "-c", "set ruler"] + list(vim_args) + ["ascii.txt"]
        return subprocess.Popen(argv, cwd=self.work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def wait_shown(self, p, frame, limit):
        end = time.time() + limit
        while time.time() < end:
            if os.path.exists(frame) and "KAVORI" in open(frame, errors="replace").read():
                return True
            if p.poll() is not None:
                return False
            time.sleep(0.002)
        return False

    def window_measures(self, display, have_xterm):
        # Start-up: to the first frame with the text shown, then a hang-up
        # (which ends the editor at once); the peer starts and quits.
        out = self.path("cg.out")
        p, frame = self.ours_window(display, callgrind_prefix(out))
        self.wait_shown(p, frame, 120)
        p.send_signal(signal.SIGHUP)
        _, _, ru = os.wait4(p.pid, 0)
        ours_instr, ours_rss = callgrind_total(out), None
        times = []
        for _ in range(self.runs):
            t = time.perf_counter()
            p, frame = self.ours_window(display)
            self.wait_shown(p, frame, 30)
            times.append(time.perf_counter() - t)
            p.send_signal(signal.SIGHUP)
            p.wait()
        ours_time = statistics.median(times)
        # Memory: the window with its text shown, a few keys typed.
        rss_file = self.path("window.rss")
        p, _ = self.ours_window(display, ["/usr/bin/time", "-o", rss_file, "-f", "%M"], dump_frames=False)
        time.sleep(4)
        os.kill(self.child_of(p.pid), signal.SIGHUP)
        p.wait()
        ours_rss = int(open(rss_file).read().split()[-1])
        if have_xterm:
            outs = self.path("cgx.%p")
            p = self.xterm_vim(display, ["valgrind", "--tool=callgrind", "--trace-children=yes",
                                         "--callgrind-out-file=" + outs])
            p.wait(300)
            peer_instr = sum(callgrind_total(f) or 0 for f in glob.glob(self.path("cgx.*")))
            times = []
            for _ in range(self.runs):
                t = time.perf_counter()
                self.xterm_vim(display).wait()
                times.append(time.perf_counter() - t)
            # Memory: the text shown for as long as the editor's.
            vim_rss, xterm_rss = self.path("vim.rss"), self.path("xterm.rss")
            self.xterm_vim(display, prefix=["/usr/bin/time", "-o", xterm_rss, "-f", "%M"],
                           vim_prefix=["/usr/bin/time", "-o", vim_rss, "-f", "%M"],
                           vim_args=("-c", "redraw", "-c", "sleep 4", "-c", "q")).wait()
            rss = [int(open(xterm_rss).read().split()[-1]) + int(open(vim_rss).read().split()[-1])]
            self.table.add("window start-up (instructions)", ours_instr, peer_instr, "xterm + vim", 1, "instr")
            self.table.add("window start-up (time)", ours_time, statistics.median(times), "xterm + vim", 1, "s")
            self.table.add("peak memory, window", ours_rss, max(rss), "xterm + vim", 2, "KB")
        else:
            self.table.note("window start-up", "xterm is not installed: no peer")

    @staticmethod
    def child_of(pid):
        for children in glob.glob(f"/proc/{pid}/task/*/children"):
            found = open(children).read().split()
            if found:
                return int(found[0])
        return pid

    # --- idle ----------------------------------------------------------------------------------

    @staticmethod
    def perf_works():
        if not shutil.which("perf"):
            return False
        r = subprocess.run(["perf", "stat", "-x", ",", "-e", "task-clock,context-switches", "--", "true"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return r.returncode == 0

    @staticmethod
    def proc_usage(pids):
        """CPU seconds (all threads, in clock ticks) and context switches of
        the threads alive now."""
        cpu = switches = 0
        for pid in pids:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
            for status in glob.glob(f"/proc/{pid}/task/*/status"):
                try:
                    for line in open(status):
                        if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                            switches += int(line.split()[1])
                except FileNotFoundError:
                    pass
        return cpu, switches

    def count_idle(self, watched, seconds, pump):
        """CPU seconds and wake-ups a second of each group of processes over
        `seconds` while pump() runs. perf counts every thread, those started
        and ended meanwhile too, and CPU time to the nanosecond; without it
        /proc gives CPU in clock ticks and misses threads that do not live
        through the whole span."""
        if self.use_perf:
            counting = {}
            for name, pids in watched.items():
                out = self.path("perf." + re.sub(r"\W+", "_", name))
                argv = ["perf", "stat", "-x", ",", "-o", out, "-e", "task-clock,context-switches",
                        "-p", ",".join(map(str, pids)), "--", "sleep", str(seconds)]
                counting[name] = (subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), out)
            while any(p.poll() is None for p, _ in counting.values()):
                pump()
            result = {}
            for name, (_, out) in counting.items():
                got = {}
                for line in open(out):
                    fields = line.strip().split(",")
                    if len(fields) > 2 and fields[2] in ("task-clock", "context-switches"):
                        # Not counted: the threads never ran meanwhile.
                        if fields[0] == "<not counted>":
                            got[fields[2]] = 0.0
                        elif fields[0][:1].isdigit():
                            got[fields[2]] = float(fields[0])
                        else:
                            raise RuntimeError(f"perf could not count {fields[2]} of {name}: {line.strip()}")
                result[name] = (got.get("task-clock", 0.0) / 1000, got.get("context-switches", 0.0) / seconds)
            return result
        before = {k: self.proc_usage(v) for k, v in watched.items()}
        end = time.time() + seconds
        while time.time() < end:
            pump()
        after = {k: self.proc_usage(v) for k, v in watched.items()}
        return {k: (after[k][0] - before[k][0], (after[k][1] - before[k][1]) / seconds) for k in watched}

    def idle_once(self, display, have_xterm):
        # Without frame dumps, which would write files at every blink.
        p, _ = self.ours_window(display, dump_frames=False)
        term = self.ours_term("ascii.txt", 25, 80)
        term.send(ALT_F6)
        peers = []
        if have_xterm:
            peers.append(("xterm + vim", self.xterm_vim(display, vim_args=())))
        vim_term = self.vim_term("ascii.txt", 25, 80)
        time.sleep(4)  # past the start screen's pause
        term.pump(0.1)
        vim_term.pump(0.1)

        def pids_of(proc):
            # xterm and the vim it runs
            pids = [proc.pid]
            for child in glob.glob(f"/proc/{proc.pid}/task/*/children"):
                pids += [int(c) for c in open(child).read().split()]
            return pids

        def pump():
            # The terminal side is read as it writes, as a terminal does.
            term.pump(0.5, 1.0)
            vim_term.pump(0.01, 0.02)

        watched = {"window": [p.pid], "terminal": [term.pid], "vim in a terminal": [vim_term.pid]}
        for name, proc in peers:
            watched[name] = pids_of(proc)
        result = self.count_idle(watched, self.idle_seconds, pump)
        p.send_signal(signal.SIGHUP)
        p.wait()
        term.kill()
        vim_term.kill()
        for _, proc in peers:
            proc.kill()
            proc.wait()
        return result

    def idle(self, display, have_xterm):
        runs = 1 if self.quick else self.idle_runs
        self.use_perf = self.perf_works()
        how = "perf" if self.use_perf else "/proc"
        print(f"idle, {runs} x {self.idle_seconds} s ({how}) ...", file=sys.stderr, flush=True)
        results = [self.idle_once(display, have_xterm) for _ in range(runs)]
        for i, r in enumerate(results):
            self.log(f"idle.{i + 1}.txt", "".join(f"{k}: {v[0]:.4f} s CPU, {v[1]:.2f} wake-ups/s\n"
                                                  for k, v in r.items()))
        result = {k: tuple(statistics.median(r[k][i] for r in results) for i in range(2)) for k in results[0]}
        secs = self.idle_seconds
        window_peer = "xterm + vim" if have_xterm else "vim in a terminal"
        runs_said = f", median of {runs}" if runs > 1 else ""
        for name, peer in (("window", window_peer), ("terminal", "vim in a terminal")):
            self.table.add(f"idle {secs} s, {name}: CPU seconds ({how}{runs_said})", result[name][0],
                           result[peer][0], peer, unit="s", below=0.05)
            self.table.add(f"idle {secs} s, {name}: wake-ups a second ({how}{runs_said})", result[name][1],
                           result[peer][1], peer, below=20)

    # --- the benchmark programs ---------------------------------------------------------------

    def programs(self):
        print("benchmark programs ...", file=sys.stderr, flush=True)
        edit = self.run_program("kv_bench_edit", ["./kv_bench_edit", "--callgrind"])
        per = {m.group(1): int(m.group(2)) for m in re.finditer(r"^(\S+)\s+(\d+)\s", edit, re.M)}
        if "redraw" in per and "plain" in per:
            self.table.add("redraw of a full window of ASCII (instructions)", per["redraw"], per["plain"],
                           "plain blit loop", 2, "instr")
        if "redraw-hanzi" in per and "plain-hanzi" in per:
            self.table.add("redraw of a full window of hanzi (instructions)", per["redraw-hanzi"],
                           per["plain-hanzi"], "plain blit loop", 2, "instr")
        min_time = "0.02" if self.quick else "0.1"
        search = self.run_program("kv_bench_search", ["./kv_bench_search", "--benchmark_min_time=" + min_time])
        worst = re.search(r"worst aligned ratio ([\d.]+)", search)
        if worst:
            self.table.add("search through FindMatch, worst case of 76 (time)", float(worst.group(1)), 1.0,
                           "memmem (ratio)", 1.5, "")
        line = re.search(r"one line of \d+ bytes of hanzi only.*?most frequent character:\n.*?\n\s+2\s+\d+\s+\S+\s+(\S+)"
                         r"\s+\S+\s+(\S+)", search, re.S)
        if line:
            self.table.add("counting the most common hanzi in a line of hanzi only (time, us)",
                           float(line.group(2)), float(line.group(1)), "memmem", 1.5, "")
        codecs = {m.group(1): float(m.group(2)) for m in re.finditer(r"^(\w+)\s+([\d.]+)$", search, re.M)}
        self.python_codecs(codecs)
        replace = self.run_program("kv_bench_replace", ["./kv_bench_replace"])
        self.log("kv_bench_replace.txt", replace)
        if shutil.which("ppmtopcx"):
            out = self.run_program("kv_bench_print", ["./kv_bench_print", str(self.runs)])
            for m in re.finditer(r"^(24-pin print to a file|PCX pages):.*ratio ([\d.]+)", out, re.M):
                self.table.add(m.group(1) + " (time a page)", float(m.group(2)), 1.0, "ppmtopcx (ratio)", None, "")
        if os.path.exists(os.path.join(self.build, "kv_bench_pinyin")):
            self.run_program("kv_bench_pinyin", ["./kv_bench_pinyin"])
            self.table.note("PinYin input on real text", "kv_bench_pinyin: its own table, bench/logs/")
        if os.path.exists(os.path.join(self.build, "kv_ime_bench")):
            self.run_program("kv_ime_bench", ["./kv_ime_bench"])
            self.table.note("input-method keystrokes", "kv_ime_bench: its own table, bench/logs/")

    def python_codecs(self, ours):
        """Python's hz codec on the same text, and iconv, beside ours (MB/s)."""
        text_file = self.path("codec.txt")
        subprocess.run([os.path.join(self.build, "kv_bench_search"), "--kv_dump_text=" + text_file], check=True)
        data = open(text_file, "rb").read()
        plain = data.decode("gb2312", errors="replace")
        hz = plain.encode("hz")

        def rate(f):
            best = []
            for _ in range(max(self.runs, 3)):
                t = time.perf_counter()
                f()
                best.append(time.perf_counter() - t)
            return len(data) / statistics.median(best) / 1e6

        # Seconds per MB of plain text, ours from the rates kv_bench_search printed.
        per_mb = {"HZ encoding": (ours.get("EncodeHz"), rate(lambda: plain.encode("hz")), "Python hz codec"),
                  "HZ decoding": (ours.get("DecodeHz"), rate(lambda: hz.decode("hz")), "Python hz codec"),
                  "GB2312 to UTF-8": (ours.get("GbToUtf8"), ours.get("IconvGbToUtf8"), "iconv")}
        for what, (our_rate, peer_rate, peer) in per_mb.items():
            if our_rate and peer_rate:
                self.table.add(what + " (time a MB)", 1 / our_rate, 1 / peer_rate, peer, 1, "s")


PARTS = ("startup", "memory", "terminal-bytes", "keys", "window", "idle", "programs")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--idle-seconds", type=int, default=30)
    parser.add_argument("--idle-runs", type=int, default=5, help="idle measurements (the median is taken)")
    parser.add_argument("--runs", type=int, default=9, help="repeats of each timed run (the median is taken)")
    parser.add_argument("--quick", action="store_true", help="fewer keys, shorter benchmark runs, one idle run")
    parser.add_argument("--only", action="append", choices=PARTS,
                        help="run only this part (may be given more than once)")
    args = parser.parse_args()
    bench = Bench(args)
    try:
        if "startup" in bench.parts:
            bench.startup()
        if "memory" in bench.parts:
            bench.memory()
        if "terminal-bytes" in bench.parts:
            bench.terminal_bytes()
        if "keys" in bench.parts:
            bench.key_instructions()
        if bench.parts & {"window", "idle"}:
            bench.window()
        if "programs" in bench.parts:
            bench.programs()
    finally:
        shutil.rmtree(bench.work, ignore_errors=True)
    print()
    bench.table.print()
    print(f"\nThe benchmark programs' own output: {bench.logs}/")


if __name__ == "__main__":
    main()
