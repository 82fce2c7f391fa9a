#!/bin/sh
# tools/test.sh [BUILD_DIR]: builds, then runs every test under Wine.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/build.sh" "$build"
prefix="$build/wineprefix"
# The wine server starts once, detached from this shell's streams; started
# from inside CTest its helpers would hold CTest's pipes open.
"$root/tools/wine-prefix.sh" "$prefix" </dev/null >/dev/null 2>&1
status=0
(cd "$build" && ctest --output-on-failure -j "$(nproc)") || status=$?
# Once more with a collection every few allocations, so that any native code
# keeping a heap body's address across an allocation fails at once.
if [ $status -eq 0 ]; then
    echo "again, under the collector's stress mode (TOLVAR_GC_STRESS=${TOLVAR_GC_STRESS:-1})"
    (cd "$build" && TOLVAR_GC_STRESS=${TOLVAR_GC_STRESS:-1} ctest --output-on-failure -j "$(nproc)") || status=$?
fi
"$root/tools/wine-prefix.sh" "$prefix" stop
exit $status
