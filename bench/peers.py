#!/usr/bin/env python3
"""Whole-process benchmarks of tolvar-run.exe beside other interpreters.

  peers.py BUILD_DIR [--runs N]

Runs the programs of bench/peers/ in tolvar-run.exe (under Wine, through the
build's wine-exec.sh) and the same programs in Guile 3's evaluator
(guile --no-auto-compile), Emacs's Lisp interpreter (emacs --batch -Q) and
Lua 5.4, each as a whole process: one warm-up round, then N rounds in which
every command of a comparison runs once, in turn. The figures are the
process's own CPU time (user + system, from the operating system's
accounting of the finished child) and its wall time; each is the median of
the rounds, and each ratio is the median of the ratios taken round by round,
so that a drift of the machine's speed between rounds cancels out.

The comparisons:
  fib, tak    tolvar against the faster of Guile and Emacs, and against Lua
  send        N sends of a method against N plain calls of the same function,
              each less an empty run of tolvar-run.exe
  start-up    an image whose Load resources hold 1 MB of source text, and the
              same program as binary tokens, against an empty image
  library     the loops of bench/library_bench.exe (hash tables, vectors,
              arrays, format, Kernighan and Van Wyk's string loop), each
              peer timing its own loops per operation
  text        GNU grep -F and GNU diff on the files bench/text_bench.exe
              writes and searches or compares (1 MB with 1, 5 and 20
              patterns; two 5,000-line texts), each less the same command
              on an empty file

The peers are Debian's guile-3.0, emacs-nox and lua5.4, installed when missing.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = os.path.join(HERE, "peers")
ROOT = os.path.dirname(HERE)

PEER_PACKAGES = [("guile", "guile-3.0"), ("emacs", "emacs-nox"), ("lua5.4", "lua5.4")]


def install_peers():
    missing = [package for command, package in PEER_PACKAGES if shutil.which(command) is None]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print("installing:", " ".join(missing), flush=True)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    quiet = {"stdout": subprocess.DEVNULL, "env": env, "check": True}
    subprocess.run(sudo + ["apt-get", "update", "-qq"], **quiet)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing, **quiet)


def run_once(command):
    """CPU seconds (user + system) and wall seconds of one whole process."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, cwd=PEERS)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit(f"failed ({process.returncode}): {' '.join(command)}")
    return usage.ru_utime + usage.ru_stime, wall


def rounds(commands, runs):
    """Runs every command once per round, in turn; answers for each name the
    list of (cpu, wall) of the counted rounds."""
    for command in commands.values():
        run_once(command)
    figures = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            figures[name].append(run_once(command))
    return figures


def median(figures, which):
    return statistics.median(f[which] for f in figures)


def ratio(a, b, which, less=None):
    """The median of the round-by-round ratios a / b; with less, of
    (a - less) / (b - less)."""
    values = []
    for i in range(len(a)):
        x, y = a[i][which], b[i][which]
        if less is not None:
            x, y = x - less[i][which], y - less[i][which]
        values.append(x / y if y > 0 else float("inf"))
    return statistics.median(values)


def show(figures):
    for name, f in figures.items():
        print(f"  {name:<22} cpu {median(f, 0):7.3f} s   wall {median(f, 1):7.3f} s")


def compare_with_peers(tolvar, program, runs):
    commands = {
        "tolvar-run": tolvar + [program + ".tl"],
        "guile": ["guile", "--no-auto-compile", program + ".scm"],
        "emacs": ["emacs", "--batch", "-Q", "-l", program + ".el"],
        "lua5.4": ["lua5.4", program + ".lua"],
    }
    figures = rounds(commands, runs)
    print(f"== {program}")
    show(figures)
    faster = min(("guile", "emacs"), key=lambda name: median(figures[name], 0))
    for which, label in ((0, "cpu"), (1, "wall")):
        print(f"  {label}: tolvar / {faster} {ratio(figures['tolvar-run'], figures[faster], which):.2f}"
              f" (goal under 0.5), tolvar / lua {ratio(figures['tolvar-run'], figures['lua5.4'], which):.2f}"
              f" (goal at most 3)")


def compare_send_and_call(tolvar, runs):
    commands = {"send": tolvar + ["send.tl"], "call": tolvar + ["call.tl"], "empty": tolvar + ["empty.tl"]}
    figures = rounds(commands, runs)
    print("== send against call (1,000,000 each)")
    show(figures)
    print(f"  cpu: (send - empty) / (call - empty) "
          f"{ratio(figures['send'], figures['call'], 0, less=figures['empty']):.2f} (goal at most 1.5)")


# The start-up program: 12,000 definitions of small functions, about 1 MB of
# source, written both as text and as binary tokens. A datum is a nested
# Python list; ("var", name), ("str", text) and ("quote", datum) mark the
# other kinds; an int is an integer, a str a symbol.
FIXED_INDEX = ["define", "quote", "set!", "t", "nil", "defslot", "when", "let"]


def definition(i):
    a, b, c = ("var", "a"), ("var", "b"), ("var", "c")
    k = i % 1000
    shapes = [
        ["if", ["<", a, b], ["+", a, ["*", b, i % 97]], ["list", a, ("quote", f"s{k}"), ("str", f"t{k}")]],
        ["let", [[c, ["+", a, 1]]], ["cond", [["=", c, b], ("quote", f"k{k}")], ["else", ["list", c, b]]]],
        ["when", ["<", i % 50, a], ["set!", c, ["-", a, b]], ["list", c, ("str", f"n{k}"), ["*", c, 3]]],
        ["if", ["eq?", a, ("quote", f"m{k}")], ["cons", b, ["list", a]], ["apply", "+", ["list", a, b]]],
    ]
    return ["define", [f"f{i}", a, b], shapes[i % 4]]


def as_text(datum):
    if isinstance(datum, list):
        return "(" + " ".join(as_text(d) for d in datum) + ")"
    if isinstance(datum, tuple):
        kind, value = datum
        if kind == "var":
            return "_" + value
        if kind == "str":
            return '"' + value + '"'
        return "'" + as_text(value)
    return str(datum)


class Tokens:
    """Binary tokens over a growing symbol index."""

    def __init__(self):
        self.names = []
        self.index = {name: i for i, name in enumerate(FIXED_INDEX)}

    def symbol_index(self, name):
        if name not in self.index:
            self.index[name] = 8 + len(self.names)
            self.names.append(name)
        return self.index[name]

    def symbol(self, name):
        i = self.symbol_index(name)
        if i < 8:
            return bytes([i])
        if i < 4360:
            return bytes([15 + (i - 8) // 256, (i - 8) % 256])
        return bytes([8, i >> 8, i & 255])

    def encode(self, datum):
        if isinstance(datum, list):
            return b"(" + b"".join(self.encode(d) for d in datum) + b")"
        if isinstance(datum, tuple):
            kind, value = datum
            if kind == "var":
                i = self.symbol_index(value)
                return bytes([14, i >> 8, i & 255])
            if kind == "str":
                return b'"' + value.encode("latin-1") + b'"'
            return b"'" + self.encode(value)
        if isinstance(datum, int):
            if -128 <= datum <= 127:
                return bytes([11, datum & 255])
            return bytes([12, (datum >> 8) & 255, datum & 255])
        return self.symbol(datum)


def build_images(directory, build):
    count, per_load = 12000, 1200
    texts, binaries = [], []
    tokens = Tokens()
    for first in range(0, count, per_load):
        forms = [definition(i) for i in range(first, first + per_load)]
        texts.append("\n".join(as_text(f) for f in forms).encode("latin-1") + b"\n")
        binaries.append(b"\n".join(tokens.encode(f) for f in forms) + b"\n")
    print(f"  source text {sum(map(len, texts))} bytes in {len(texts)} Load resources; "
          f"binary tokens {sum(map(len, binaries))} bytes, {len(tokens.names)} symbols")
    builder = os.path.join(ROOT, "tools", "build_image.py")
    profile = "32768,65536,16384,600000,4000000,1000000,1000000,0,0"

    def image(name, sources, symbols=None):
        paths = []
        for n, data in enumerate(sources):
            path = os.path.join(directory, f"{name}-{n}.txt")
            with open(path, "wb") as f:
                f.write(data)
            paths.append(path)
        out = os.path.join(directory, name + ".RI")
        extra = []
        if symbols:
            symb = os.path.join(directory, name + ".SYMB")
            with open(symb, "wb") as f:
                f.write(len(symbols).to_bytes(2, "big") + b"".join(n.encode("latin-1") + b"\0" for n in symbols))
            extra = ["--resource", "SYMB,0=" + symb]
        subprocess.run([sys.executable, builder, "-o", out, "--profile", profile] + extra + paths, check=True)
        return out

    return image("empty", []), image("text", texts), image("binary", binaries, tokens.names)


def compare_start_up(tolvar, build, runs):
    print("== start-up")
    with tempfile.TemporaryDirectory(dir=build) as directory:
        empty, text, binary = build_images(directory, build)
        commands = {"empty image": tolvar + ["--image", empty], "1 MB of source text": tolvar + ["--image", text],
                    "as binary tokens": tolvar + ["--image", binary]}
        figures = rounds(commands, runs)
    show(figures)
    for which, label in ((0, "cpu"), (1, "wall")):
        print(f"  {label}: text / empty {ratio(figures['1 MB of source text'], figures['empty image'], which):.2f}"
              f" (goal at most 2), binary / empty "
              f"{ratio(figures['as binary tokens'], figures['empty image'], which):.2f}")


def library_loops():
    """The peers' own figures for the loops of library_bench, which prints
    tolvar's."""
    print("== library loops, ns per operation, best of 5 (tolvar's: bench/library_bench.exe)")
    for name, command in (("guile", ["guile", "--no-auto-compile", "library.scm"]),
                          ("emacs", ["emacs", "--batch", "-Q", "-l", "library.el"]),
                          ("lua5.4", ["lua5.4", "library.lua"])):
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, cwd=PEERS)
        if result.returncode != 0:
            raise SystemExit(f"failed ({result.returncode}): {' '.join(command)}")
        print(f"  {name}")
        for line in result.stdout.splitlines():
            print("    " + line)


def text_tools(build, runs):
    """GNU grep -F and GNU diff on the files of text_bench, which prints
    tolvar's figures for the same work."""
    subprocess.run([os.path.join(build, "wine-exec.sh"), os.path.join(build, "bench", "text_bench.exe"),
                    "--write-only"], stdin=subprocess.DEVNULL, check=True)
    data = os.path.join(build, "bench", "text_data")
    text, empty = os.path.join(data, "text.txt"), os.path.join(data, "empty.txt")
    # Both answer 1 for no match or a difference.
    grep = 'grep -F -c -f "$0" "$1" >/dev/null; [ $? -le 1 ]'
    diff = 'diff "$0" "$1" >/dev/null; [ $? -le 1 ]'
    commands = {}
    for n in (1, 5, 20):
        patterns = os.path.join(data, f"patterns-{n}.txt")
        name = f"grep -F, {n} pattern" + ("s" if n > 1 else "")
        commands[name] = ["sh", "-c", grep, patterns, text]
        commands[name + ", empty"] = ["sh", "-c", grep, patterns, empty]
    commands["diff, 5,000 lines"] = ["sh", "-c", diff, os.path.join(data, "old.txt"), os.path.join(data, "new.txt")]
    commands["diff, 5,000 lines, empty"] = ["sh", "-c", diff, empty, empty]
    figures = rounds(commands, runs)
    print("== text: grep -F and diff, ms less an empty file's run (tolvar's: bench/text_bench.exe)")
    for name in [n for n in commands if not n.endswith(", empty")]:
        base = figures[name + ", empty"]
        cpu = statistics.median(f[0] - b[0] for f, b in zip(figures[name], base)) * 1000
        wall = statistics.median(f[1] - b[1] for f, b in zip(figures[name], base)) * 1000
        print(f"  {name:<22} cpu {cpu:7.2f} ms   wall {wall:7.2f} ms")


def main(argv):
    if not argv or argv[0].startswith("-"):
        raise SystemExit(__doc__)
    build = os.path.abspath(argv[0])
    runs = int(argv[argv.index("--runs") + 1]) if "--runs" in argv else 5
    install_peers()
    tolvar = [os.path.join(build, "wine-exec.sh"), os.path.join(build, "tolvar-run.exe")]
    print(f"whole processes; medians of {runs} rounds after a warm-up; cpu = user + system")
    compare_with_peers(tolvar, "fib", runs)
    compare_with_peers(tolvar, "tak", runs)
    compare_send_and_call(tolvar, runs)
    compare_start_up(tolvar, build, runs)
    library_loops()
    text_tools(build, runs)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
