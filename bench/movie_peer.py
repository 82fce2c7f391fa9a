#!/usr/bin/env python3
"""The movie bench/movie_bench.exe plays, and ffmpeg decoding it.

  movie_peer.py BUILD_DIR --make     makes BUILD_DIR/bench/movie_bench.mov
  movie_peer.py BUILD_DIR [--runs N] times ffmpeg decoding it

The movie is 5 s of ffmpeg's test pattern at 640 x 480 and 30 frames a
second, in the Animation format ('rle ') at 16 bits, a sync sample every
30 frames, made by Debian's ffmpeg (installed by tools/install-deps.sh).
The timings are ffmpeg -benchmark decoding every frame to nothing, and
decoding them and encoding them again with ffmpeg's own Animation encoder
at 16 bits (a key frame every 30): the best of N runs of the real time;
the encoding's frames a second are those of the second run less the first,
beside movie_bench's frames compressed a second.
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


build_dir = "build"


def main():
    global build_dir
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    build_dir = build
    if not shutil.which("ffmpeg"):
        print("ffmpeg is missing: tools/install-deps.sh installs it")
        return 1
    if "--make" in sys.argv:
        return make(build)
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 5
    if make(build) != 0:
        return 1
    best = best_time(runs, [])
    encoding = best_time(runs, ["-c:v", "qtrle", "-pix_fmt", "rgb555be", "-g", "30"])
    if not best or not encoding:
        print("ffmpeg -benchmark gave no time")
        return 1
    print("%-44s %8.1f frames/s  %6.2f ms a frame" % ("ffmpeg decoding the same file", FRAMES / best,
                                                     1000 * best / FRAMES))
    encode = max(encoding - best, 1e-6)
    print("%-44s %8.1f frames/s  %6.2f ms a frame" % ("ffmpeg's Animation encoder on its frames", FRAMES / encode,
                                                     1000 * encode / FRAMES))
    return 0


def best_time(runs, output_options):
    """The best real time of ffmpeg -benchmark reading the movie and
    writing its frames to nothing with the options."""
    best = None
    for _ in range(runs):
        out = subprocess.run(["ffmpeg", "-benchmark", "-nostdin", "-hide_banner", "-i", movie_path(build_dir)] +
                             output_options + ["-f", "null", "-"], capture_output=True, text=True).stderr
        match = re.search(r"rtime=([0-9.]+)s", out)
        if match:
            t = float(match.group(1))
            best = t if best is None or t < best else best
    return best


if __name__ == "__main__":
    sys.exit(main())
