#include "ui/movie/engine/movie_codecs.h"

#include <algorithm>
#include <cstring>

namespace tolvar::engine {

namespace {

constexpr qt::OSType RAW = qt::four_chars("raw ");
constexpr qt::OSType ANIMATION = qt::four_chars("rle ");

inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

bool codec_is_drawn(qt::OSType format, int32_t depth) {
    if (format == RAW) return depth == 16 || depth == 24 || depth == 32;
    if (format == ANIMATION) return depth == 16;
    return false;
}

bool decode_sample(qt::OSType format, int32_t depth, const uint8_t* sample, size_t size, Frame& frame) {
    if (format == RAW) return decode_raw(depth, sample, size, frame);
    if (format == ANIMATION && depth == 16) return decode_animation16(sample, size, frame);
    return false;
}

// Rows of width x bytes, the last of each padded when the sample's size
// says so (its size a whole number of longer rows).
bool decode_raw(int32_t depth, const uint8_t* sample, size_t size, Frame& frame) {
    const size_t bytes = static_cast<size_t>(depth / 8);
    const size_t width = static_cast<size_t>(frame.width), height = static_cast<size_t>(frame.height);
    if (bytes < 2 || bytes > 4 || width == 0 || height == 0) return false;
    size_t row_bytes = width * bytes;
    if (size % height == 0 && size / height > row_bytes) row_bytes = size / height;
    size_t rows = std::min(height, size / row_bytes);
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* in = sample + y * row_bytes;
        uint32_t* out = frame.pixels.data() + y * width;
        switch (bytes) {
        case 2:
            for (size_t x = 0; x < width; ++x, in += 2) out[x] = rgb555_to_rgb(be16(in));
            break;
        case 3:
            for (size_t x = 0; x < width; ++x, in += 3) out[x] = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
            break;
        default:  // alpha, red, green, blue
            for (size_t x = 0; x < width; ++x, in += 4) out[x] = uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
            break;
        }
    }
    return rows == height;
}

// The chunk's size (4 bytes, not trusted), a header word, with bit 3 the
// first line and the number of lines (each followed by a word of no
// meaning), then each line: a skip byte (pixels to skip, plus 1), then
// codes until -1: 0 a further skip byte; n > 0 n literal pixels; n < -1
// one pixel repeated -n times. A chunk under 8 bytes leaves the frame
// as it was.
bool decode_animation16(const uint8_t* sample, size_t size, Frame& frame) {
    const int32_t width = frame.width, height = frame.height;
    if (size < 8) return true;
    size_t at = 4;
    uint16_t header = be16(sample + at);
    at += 2;
    int32_t line = 0, lines = height;
    if (header & 0x0008) {
        if (size - at < 8) return false;
        line = be16(sample + at);
        lines = be16(sample + at + 4);
        at += 8;
    }
    if (line >= height) return lines == 0;
    bool whole = lines <= height - line;
    lines = std::min(lines, height - line);
    for (int32_t y = line; y < line + lines; ++y) {
        uint32_t* row = frame.pixels.data() + static_cast<size_t>(y) * width;
        if (at >= size) return false;
        int32_t x = sample[at++] - 1;
        for (;;) {
            if (x < 0 || at >= size) return false;
            int32_t code = static_cast<int8_t>(sample[at++]);
            if (code == -1) break;
            if (code == 0) {
                if (at >= size) return false;
                x += sample[at++] - 1;
            } else if (code < 0) {
                int32_t n = -code;
                if (size - at < 2 || n > width - x) return false;
                std::fill_n(row + x, n, rgb555_to_rgb(be16(sample + at)));
                at += 2;
                x += n;
            } else {
                if (size - at < static_cast<size_t>(code) * 2 || code > width - x) return false;
                for (int32_t i = 0; i < code; ++i, at += 2) row[x + i] = rgb555_to_rgb(be16(sample + at));
                x += code;
            }
        }
    }
    return whole;
}

namespace {

constexpr int32_t LONGEST_LITERAL = 127, LONGEST_RUN = 128, LONGEST_SKIP = 254;

class FrameWriter {
public:
    explicit FrameWriter(uint8_t* out) : start_(out), at_(out) {}
    void byte(int v) { *at_++ = static_cast<uint8_t>(v); }
    void word(uint16_t v) { byte(v >> 8), byte(v & 0xFF); }
    uint8_t* at() const { return at_; }
    size_t size() const { return static_cast<size_t>(at_ - start_); }

private:
    uint8_t* start_;
    uint8_t* at_;
};

// A skip of n pixels: in the line's first byte, then in codes 0.
void skip(FrameWriter& w, int32_t n, bool first) {
    if (first) {
        int32_t b = std::min(n, LONGEST_SKIP);
        w.byte(b + 1);
        n -= b;
    }
    while (n > 0) {
        int32_t b = std::min(n, LONGEST_SKIP);
        w.byte(0);
        w.byte(b + 1);
        n -= b;
    }
}

// The pixels [x, end) of a row: runs of two or more, literals between
// them (a literal stops where a run of three begins).
void span(FrameWriter& w, const uint16_t* row, int32_t x, int32_t end) {
    while (x < end) {
        int32_t run = 1;
        while (x + run < end && run < LONGEST_RUN && row[x + run] == row[x]) ++run;
        if (run >= 2) {
            w.byte(-run);
            w.word(row[x]);
            x += run;
            continue;
        }
        int32_t from = x, n = 0;
        while (x < end && n < LONGEST_LITERAL) {
            if (n > 0 && x + 2 < end && row[x] == row[x + 1] && row[x] == row[x + 2]) break;
            ++x, ++n;
        }
        w.byte(n);
        for (int32_t i = from; i < x; ++i) w.word(row[i]);
    }
}

void line(FrameWriter& w, const uint16_t* row, const uint16_t* before, int32_t width) {
    auto same = [&](int32_t i) { return before && row[i] == before[i]; };
    bool first = true;
    for (int32_t x = 0;;) {
        int32_t from = x;
        while (x < width && same(x)) ++x;
        if (x == width) {
            if (first) w.byte(1);
            break;
        }
        skip(w, x - from, first);
        first = false;
        int32_t end = x;
        while (end < width && !same(end)) ++end;
        span(w, row, x, end);
        x = end;
    }
    w.byte(0xFF);
}

}  // namespace

size_t max_animation16_size(int32_t width, int32_t height) {
    return 4 + 2 + 8 + size_t(height) * (2 + 3 * size_t(width)) + 1;
}

size_t encode_animation16(const uint16_t* pixels, const uint16_t* previous, int32_t width, int32_t height,
                          uint8_t* out) {
    FrameWriter w(out);
    w.word(0), w.word(0);  // the chunk's size, patched
    int32_t first = 0, last = height;
    if (previous) {
        size_t row = size_t(width);
        auto changed = [&](int32_t y) {
            return std::memcmp(pixels + y * row, previous + y * row, row * sizeof(uint16_t)) != 0;
        };
        while (first < height && !changed(first)) ++first;
        while (last > first && !changed(last - 1)) --last;
    }
    if (first == 0 && last == height) {
        w.word(0);
    } else {
        w.word(0x0008);
        w.word(static_cast<uint16_t>(first));
        w.word(0);
        w.word(static_cast<uint16_t>(last - first));
        w.word(0);
    }
    for (int32_t y = first; y < last; ++y) {
        line(w, pixels + size_t(y) * width, previous ? previous + size_t(y) * width : nullptr, width);
    }
    w.byte(0);
    size_t size = w.size();
    out[0] = uint8_t(size >> 24), out[1] = uint8_t(size >> 16), out[2] = uint8_t(size >> 8), out[3] = uint8_t(size);
    return size;
}

}  // namespace tolvar::engine
