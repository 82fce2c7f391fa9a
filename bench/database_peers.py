#!/usr/bin/env python3
"""The phases of bench/database_bench.exe in SQLite, side by side.

  database_peers.py BUILD_DIR

Runs the same keyed inserts and lookups in SQLite (Debian's library, through
Python's sqlite3 module): one file, one table keyed by (type, id), 16-byte
values, one transaction where the database has one update (ten for the
100,000 rows, as the database writes its 100,000 records back in ten
batches; one a number for the numbers written one by one). SQLite keeps its
rollback journal and flushes it and the file at each commit (synchronous
FULL, journal_mode DELETE, its defaults), as the databases' write-backs
flush their journal and file. "Through a
record value" is a lookup by rowid, the key SQLite hands out as the database
hands out handles. "Reopen" closes the connection and opens the file again,
as far as the first query.

tolvar's figures are those database_bench.exe left in BUILD_DIR/bench (it
is run when they are missing). Each line: tolvar's milliseconds, SQLite's,
and tolvar / SQLite.
"""
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

DATA = b"0123456789abcdef"


def timed(f):
    start = time.perf_counter()
    f()
    return 1000.0 * (time.perf_counter() - start)


def sqlite_phases(folder):
    path = os.path.join(folder, "large.sqlite")
    small = sqlite3.connect(os.path.join(folder, "small.sqlite"), isolation_level=None)
    large = sqlite3.connect(path, isolation_level=None)
    for c in (small, large):
        c.execute("PRAGMA synchronous = FULL")
        c.execute("PRAGMA journal_mode = DELETE")
        c.execute("CREATE TABLE records (type TEXT, id INTEGER, data BLOB, PRIMARY KEY (type, id))")

    def add(c, start, end):
        c.execute("BEGIN")
        for i in range(start, end):
            c.execute("INSERT INTO records VALUES ('DATA', ?, ?)", (i, DATA))
        c.execute("COMMIT")

    def add_large():
        for start in range(0, 100000, 10000):
            add(large, start, start + 10000)

    def lookups():
        for n in range(100000):
            large.execute("SELECT data FROM records WHERE type = 'DATA' AND id = ?", (n % 10000,)).fetchone()

    rowids = []

    def sizes():
        for n in range(100000):
            large.execute("SELECT length(data) FROM records WHERE rowid = ?", (rowids[n % 10000],)).fetchone()

    def reopen():
        nonlocal large
        large.close()
        large = sqlite3.connect(path, isolation_level=None)
        large.execute("SELECT count(*) FROM records").fetchone()

    figures = {}
    figures["add 10,000, one update"] = timed(lambda: add(small, 0, 10000))

    def put_numbers():
        for i in range(1000):
            small.execute("INSERT OR REPLACE INTO records VALUES ('NUMB', ?, ?)", (i % 100, i * 1000))

    figures["1,000 numbers, each written"] = timed(put_numbers)
    figures["add 100,000, ten updates"] = timed(add_large)
    figures["lookup by id"] = timed(lookups)
    rowids = [row[0] for row in large.execute("SELECT rowid FROM records WHERE id < 10000 ORDER BY id")]
    figures["size through a record value"] = timed(sizes)
    figures["reopen 100,000"] = timed(reopen)
    small.close()
    large.close()
    return figures


def tolvar_phases(build):
    figures_file = os.path.join(build, "bench", "database_bench.txt")
    if not os.path.exists(figures_file):
        subprocess.run([os.path.join(build, "wine-exec.sh"), os.path.join(build, "bench", "database_bench.exe")],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    figures = {}
    with open(figures_file) as f:
        for line in f:
            name, ms = line.rstrip("\n").split("\t")
            figures[name] = float(ms)
    return figures


def main(argv):
    if not argv or argv[0].startswith("-"):
        raise SystemExit(__doc__)
    build = os.path.abspath(argv[0])
    ours = tolvar_phases(build)
    with tempfile.TemporaryDirectory() as folder:
        theirs = sqlite_phases(folder)
    print(f"== record databases beside SQLite {sqlite3.sqlite_version} (ms; tolvar / SQLite)")
    for name, ms in ours.items():
        peer = theirs.get(name)
        ratio = f"{ms / peer:6.2f}" if peer else "     -"
        print(f"  {name:30s} {ms:10.1f} {peer if peer is not None else 0:10.1f} {ratio}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
