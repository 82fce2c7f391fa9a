// The codecs the movie engine draws: uncompressed RGB ('raw ' at 16, 24
// and 32 bits a pixel) and the Animation format ('rle ', at 16 bits), the
// run-length coding with skips over the previous frame that QuickTime
// publishes, which the engine also writes. Samples are outside input:
// every run is bounded by the frame's width and by the bytes of the
// sample, and damage ends the frame where it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/movie/quicktime_calls.h"

namespace tolvar::engine {

// A decoded frame: pixels 0x00RRGGBB, the top row first. An Animation
// sample changes the frame before it.
struct Frame {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// The largest frame drawn: 4,096 pixels a side and 16 megapixels.
constexpr int32_t MAX_FRAME_SIDE = 4096;
constexpr int64_t MAX_FRAME_PIXELS = 16 << 20;

// Whether the engine draws samples of this format and depth.
bool codec_is_drawn(qt::OSType format, int32_t depth);

// Decodes one sample into the frame (already width x height); false when
// the sample ends before the frame is whole or is damaged: what came
// before stands.
bool decode_sample(qt::OSType format, int32_t depth, const uint8_t* sample, size_t size, Frame& frame);

// The two codecs; decode_sample chooses.
bool decode_raw(int32_t depth, const uint8_t* sample, size_t size, Frame& frame);
bool decode_animation16(const uint8_t* sample, size_t size, Frame& frame);

// An Animation frame of 16-bit pixels (x RRRRR GGGGG BBBBB, the top row
// first) into out: a key frame without a previous frame, every line
// coded; else only the lines from the first to the last that differ from
// the previous frame, and in them only the pixels that differ (the others
// skipped). Runs of a repeated pixel are coded as runs. Answers the
// frame's size, which is at most max_animation16_size.
size_t encode_animation16(const uint16_t* pixels, const uint16_t* previous, int32_t width, int32_t height,
                          uint8_t* out);
size_t max_animation16_size(int32_t width, int32_t height);

// A 16-bit QuickTime pixel (x RRRRR GGGGG BBBBB) as 0x00RRGGBB, each
// 5-bit channel widened by repeating its top bits.
inline uint32_t rgb555_to_rgb(uint16_t p) {
    uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    return (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
}

}  // namespace tolvar::engine
