#!/bin/sh
# Installs what the build and the tests need on Debian or Ubuntu, when it is
# missing: the i686 mingw-w64 cross-compiler, CMake, GoogleTest's sources,
# Wine with its 32-bit part and its own fonts (the tests' prefix gets them,
# see wine-prefix.sh), Xvfb for screenshots, Python 3 for the image builder,
# netpbm's ppmtopict and ImageMagick, which the picture tests read and
# write PICT files with, and ffmpeg, which makes the movies the movie tests
# play.
set -e
need=""
command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1 || need="$need g++-mingw-w64-i686-posix"
command -v cmake >/dev/null 2>&1 || need="$need cmake"
[ -f /usr/src/googletest/CMakeLists.txt ] || need="$need googletest"
command -v wine >/dev/null 2>&1 || need="$need wine"
dpkg -s wine32:i386 >/dev/null 2>&1 || need="$need wine32:i386"
[ -f /usr/share/wine/fonts/ms_sans_serif.ttf ] || need="$need fonts-wine"
command -v Xvfb >/dev/null 2>&1 || need="$need xvfb"
command -v make >/dev/null 2>&1 || need="$need make"
command -v python3 >/dev/null 2>&1 || need="$need python3"
[ -x /usr/bin/ppmtopict ] || need="$need netpbm"
[ -x /usr/bin/convert-im6.q16 ] || [ -x /usr/bin/magick ] || need="$need imagemagick"
command -v ffmpeg >/dev/null 2>&1 || need="$need ffmpeg"
[ -z "$need" ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "installing:$need"
case "$need" in *i386*) $sudo dpkg --add-architecture i386 ;; esac
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $need >/dev/null
