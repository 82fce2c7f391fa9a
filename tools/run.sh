#!/bin/sh
# tools/run.sh [BUILD_DIR]: builds the program and the demo image, shows what
# the demo computes (through tolvar-run.exe --image), then runs tolvar.exe on
# the image under Wine: in a window on the display when there is one (close
# it to end the program), headless for a few seconds otherwise.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/build.sh" "$build" >/dev/null
demo="$build/demo"
mkdir -p "$demo"
cp "$build/tolvar.exe" "$demo/tolvar.exe"
if [ -n "$DISPLAY" ]; then
    python3 "$root/tools/build_image.py" -o "$demo/tolvar.RI" --title "Tolvar demo" "$root/tools/demo/demo.tl" "$root/tools/demo/window.tl"
else
    python3 "$root/tools/build_image.py" -o "$demo/tolvar.RI" --title "Tolvar demo" \
        "$root/tools/demo/demo.tl" "$root/tools/demo/window.tl" "$root/tools/demo/headless.tl"
fi

prefix="$build/wineprefix"
"$root/tools/wine-prefix.sh" "$prefix" </dev/null >/dev/null 2>&1
echo "== what the demo image computes"
"$build/wine-exec.sh" "$build/tolvar-run.exe" --image "$demo/tolvar.RI" || true
status=0
if [ -n "$DISPLAY" ]; then
    # A prefix of its own with Wine's display driver, made as the tests' is
    # (the same fonts; its menu builder is off too, so that nothing reaches
    # the host desktop).
    echo "== tolvar.exe on the demo image, in a window (close it to end)"
    display_prefix="$build/wineprefix-display"
    "$root/tools/wine-prefix.sh" "$display_prefix" display </dev/null >/dev/null 2>&1
    WINEPREFIX="$display_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
        wine "$demo/tolvar.exe" || status=$?
    "$root/tools/wine-prefix.sh" "$display_prefix" stop
else
    echo "== tolvar.exe on the demo image, headless (no display)"
    "$build/wine-exec.sh" "$demo/tolvar.exe" || status=$?
fi
echo "tolvar.exe ended with exit code $status"
"$root/tools/wine-prefix.sh" "$prefix" stop
