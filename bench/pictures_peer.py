#!/usr/bin/env python3
"""ImageMagick reading the pictures bench/picture_bench.exe left beside it.

  pictures_peer.py BUILD_DIR [--runs N]

Times Debian's ImageMagick (installed by tools/install-deps.sh) reading each
picture_bench_*.pict of BUILD_DIR/bench into pixels, as a whole process
(convert pict:FILE ppm:/dev/null): the median wall time of N runs, less the
median of the same command on a picture of one pixel, so that the figure is
ImageMagick's decoding of the picture beside picture_bench's drawing of it.
"""
import glob
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time


def image_magick():
    for path in ("/usr/bin/convert-im6.q16", "/usr/bin/magick", "/usr/bin/convert"):
        if os.path.exists(path):
            return path
    return shutil.which("convert")


def tiny_picture(folder):
    """A version 2 picture of one white pixel: a DirectBitsRect 1 x 1."""
    frame = struct.pack(">hhhh", 0, 0, 1, 1)
    body = frame + bytes.fromhex("001102ff0c00fffe000000480000004800000000") + frame + bytes(4)
    body += bytes.fromhex("0001000a") + frame
    body += bytes.fromhex("009a000000ff") + struct.pack(">H", 0x8004) + frame
    body += struct.pack(">HHIIIHHHHIII", 0, 1, 0, 0x480000, 0x480000, 16, 32, 3, 8, 0, 0, 0)
    body += frame * 2 + bytes(2) + bytes([0, 255, 255, 255]) + bytes.fromhex("00ff")
    path = os.path.join(folder, "tiny.pict")
    with open(path, "wb") as f:
        f.write(bytes(512) + struct.pack(">H", len(body) + 2) + body)
    return path


def median_wall(command, runs):
    times = []
    for _ in range(runs + 1):
        start = time.perf_counter()
        subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times[1:])


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 7
    convert = image_magick()
    files = sorted(glob.glob(os.path.join(build, "bench", "picture_bench_*.pict")))
    if not convert or not files:
        print("ImageMagick or the pictures of picture_bench are missing")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        base = median_wall([convert, "pict:" + tiny_picture(folder), "ppm:/dev/null"], runs)
    print(f"ImageMagick's start-up, reading a picture of one pixel: {base * 1000:7.2f} ms")
    for path in files:
        wall = median_wall([convert, "pict:" + path, "ppm:/dev/null"], runs)
        print(f"ImageMagick reading {os.path.basename(path):28} {(wall - base) * 1000:7.2f} ms "
              f"({os.path.getsize(path)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
