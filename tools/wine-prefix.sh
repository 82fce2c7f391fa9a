#!/bin/sh
# wine-prefix.sh PREFIX [display|stop]
# Makes PREFIX a Wine prefix with the null graphics driver, no crash dialog
# and Wine's own fonts in its Fonts folder (so that "MS Sans Serif",
# "System" and Marlett, which draws the close box, exist there), and leaves
# a persistent wine server running for it. With "display", the prefix keeps
# Wine's display driver instead (tools/run.sh shows the demo through it).
# With "stop", stops that server. Every Wine process here runs detached
# from the caller's standard streams.
set -e
export WINEPREFIX="$1"
export WINEDEBUG=-all
# No Start-menu entry or file association made inside the prefix reaches the
# host desktop: the menu builder is off.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ "$2" = stop ]; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    exit 0
fi
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/.tolvar-ready" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 || true
    if [ "$2" != display ]; then
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
    fi
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.tolvar-ready"
fi
# Wine does not load the fonts of its fonts-wine package by itself.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ -d /usr/share/wine/fonts ] && [ ! -f "$fonts/ms_sans_serif.ttf" ]; then
    mkdir -p "$fonts"
    cp -n /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$fonts/" 2>/dev/null || true
fi
(wineserver -p; wine cmd /c exit) </dev/null >/dev/null 2>&1 || true
