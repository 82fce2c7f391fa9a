#!/bin/sh
# tests/movies/make_movies.sh OUT: the movies the movie tests play, made by
# ffmpeg (tools/install-deps.sh installs it), and beside each movie with
# video, NAME.rgb: every frame ffmpeg decodes from it, 24-bit RGB, top row
# first, frame after frame.
#
#   rle16.mov        64 x 48, 10 frames a second, 2 s: Animation ('rle ') at
#                    16 bits, a sync sample every 12, the movie atom last
#   raw16/24/32.mov  48 x 32, 5 frames a second, 1 s: uncompressed 'raw ' at
#                    16, 24 and 32 bits; raw24's movie atom first
#   sound.mov        1 s of a 440 Hz tone, sound only
#   two_tracks.mov   rle16's video and 2 s of tone
#   three_hours.mov  16 x 16, one frame every 10 minutes for 3 hours
#   png.mov          32 x 24, 5 frames of PNG video, a codec not drawn
set -e
out=$1
if ! command -v ffmpeg >/dev/null 2>&1; then
    echo "make_movies.sh: ffmpeg is missing: tools/install-deps.sh installs it" >&2
    exit 1
fi
mkdir -p "$out"
cd "$out"
make() { ffmpeg -v error -nostdin -y "$@"; }
frames() { ffmpeg -v error -nostdin -y -i "$1.mov" -f rawvideo -pix_fmt rgb24 "$1.rgb"; }
pattern="testsrc=size=64x48:rate=10:duration=2"
small="testsrc=size=48x32:rate=5:duration=1"
tone="sine=frequency=440:sample_rate=22050"
make -f lavfi -i "$pattern" -c:v qtrle -pix_fmt rgb555be -g 12 rle16.mov
frames rle16
make -f lavfi -i "$small" -c:v rawvideo -pix_fmt rgb555be raw16.mov
frames raw16
make -f lavfi -i "$small" -c:v rawvideo -pix_fmt rgb24 -movflags faststart raw24.mov
frames raw24
make -f lavfi -i "$small" -c:v rawvideo -pix_fmt argb raw32.mov
frames raw32
make -f lavfi -i "$tone:duration=1" -c:a pcm_s16be sound.mov
make -f lavfi -i "$pattern" -f lavfi -i "$tone:duration=2" -c:v qtrle -pix_fmt rgb555be -g 12 -c:a pcm_s16be two_tracks.mov
make -f lavfi -i "testsrc=size=16x16:rate=1/600" -t 10800 -c:v qtrle -pix_fmt rgb555be three_hours.mov
make -f lavfi -i "testsrc=size=32x24:rate=5:duration=1" -c:v png png.mov
touch made
