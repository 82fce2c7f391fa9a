#!/usr/bin/env python3
"""The movie bench/movie_bench.exe plays, and ffmpeg decoding it.

  movie_peer.py BUILD_DIR --make     makes BUILD_DIR/bench/movie_bench.mov
  movie_peer.py BUILD_DIR [--runs N] times ffmpeg decoding it

The movie is 5 s of ffmpeg's test pattern at 640 x 480 and 30 frames a
second, in the Animation format ('rle ') at 16 bits, a sync sample every
30 frames, made by Debian's ffmpeg (installed by tools/install-deps.sh).
The timing is ffmpeg -benchmark decoding every frame to nothing: the best
of N runs of its real time, as frames a second, beside movie_bench's
frames decoded and drawn a second.
"""
import os
import re
import shutil
import subprocess
import sys

FRAMES = 150


def movie_path(build):
    return os.path.join(build, "bench", "movie_bench.mov")


def make(build):
    path = movie_path(build)
    if os.path.exists(path):
        return 0
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return subprocess.call(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=640x480:rate=30:duration=5", "-c:v", "qtrle", "-pix_fmt", "rgb555be",
                            "-g", "30", path])


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    if not shutil.which("ffmpeg"):
        print("ffmpeg is missing: tools/install-deps.sh installs it")
        return 1
    if "--make" in sys.argv:
        return make(build)
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 5
    if make(build) != 0:
        return 1
    best = None
    for _ in range(runs):
        out = subprocess.run(["ffmpeg", "-benchmark", "-nostdin", "-hide_banner", "-i", movie_path(build),
                              "-f", "null", "-"], capture_output=True, text=True).stderr
        match = re.search(r"rtime=([0-9.]+)s", out)
        if match:
            t = float(match.group(1))
            best = t if best is None or t < best else best
    if not best:
        print("ffmpeg -benchmark gave no time")
        return 1
    print("%-44s %8.1f frames/s  %6.2f ms a frame" % ("ffmpeg decoding the same file", FRAMES / best,
                                                     1000 * best / FRAMES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
