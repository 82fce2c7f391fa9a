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
for bench in "$build"/bench/*_bench.exe; do
    [ -e "$bench" ] || continue
    echo "== $(basename "$bench" .exe)"
    "$build/wine-exec.sh" "$bench" </dev/null || status=$?
done
# The same loops in the peers, where a benchmark has them.
for peers in "$root"/bench/*_peers.sh; do
    [ -e "$peers" ] || continue
    echo "== $(basename "$peers" .sh)"
    sh "$peers" </dev/null || status=$?
done
"$root/tools/wine-prefix.sh" "$prefix" stop
exit $status
