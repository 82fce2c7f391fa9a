#!/bin/sh
# tools/bench.sh [BUILD_DIR]: builds, then runs every benchmark under Wine
# and prints its figures.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/build.sh" "$build" >/dev/null
prefix="$build/wineprefix"
"$root/tools/wine-prefix.sh" "$prefix" </dev/null >/dev/null 2>&1
status=0
# The movie movie_bench plays, made with ffmpeg.
python3 "$root/bench/movie_peer.py" "$build" --make </dev/null || status=$?
for bench in "$build"/bench/*_bench.exe; do
    [ -e "$bench" ] || continue
    echo "== $(basename "$bench" .exe)"
    "$build/wine-exec.sh" "$bench" </dev/null || status=$?
done
# Whole processes beside Guile, Emacs and Lua, and the start-up of images.
python3 "$root/bench/peers.py" "$build" </dev/null || status=$?
# The record databases' phases beside SQLite's.
python3 "$root/bench/database_peers.py" "$build" </dev/null || status=$?
# ffmpeg decoding the movie movie_bench played.
echo "== movie_bench's movie in ffmpeg"
python3 "$root/bench/movie_peer.py" "$build" </dev/null || status=$?
# ImageMagick reading the pictures picture_bench drew.
echo "== picture_bench's pictures in ImageMagick"
python3 "$root/bench/pictures_peer.py" "$build" </dev/null || status=$?
"$root/tools/wine-prefix.sh" "$prefix" stop
# The peer of prolog_bench: the same programs in SWI-Prolog, run natively.
if ! command -v swipl >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y swi-prolog-nox >/dev/null 2>&1 || true
fi
if command -v swipl >/dev/null 2>&1; then
    echo "== prolog_bench in SWI-Prolog"
    swipl "$root/bench/prolog_bench.pl" </dev/null || status=$?
else
    echo "== prolog_bench in SWI-Prolog: swipl is not installed"
fi
exit $status
