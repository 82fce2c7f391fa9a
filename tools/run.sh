#!/bin/sh
# tools/run.sh [BUILD_DIR]: builds the program and runs it under Wine, on the
# display when there is one, headless otherwise.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/build.sh" "$build"
prefix="$build/wineprefix"
"$root/tools/wine-prefix.sh" "$prefix" </dev/null >/dev/null 2>&1
status=0
"$build/wine-exec.sh" "$build/tolvar.exe" || status=$?
echo "tolvar.exe ended with exit code $status"
"$root/tools/wine-prefix.sh" "$prefix" stop
