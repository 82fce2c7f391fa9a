// Each picture is written once into a handle of the largest size its rows
// can take, then shrunk to what they took.
#include "graphics/pict/pict_writer.h"

#include <cstdlib>
#include <cstring>

#include "graphics/pict/dib_capture.h"
#include "graphics/pict/dib_picture.h"
#include "graphics/pict/packbits.h"
#include "graphics/pict/pict_opcodes.h"

namespace tolvar {

namespace {

constexpr uint64_t LARGEST_PICTURE = 0x7FFFFFFF;
constexpr uint32_t FIXED_8_BIT = 2176;   // everything before the rows
constexpr uint32_t FIXED_DIRECT = 124;
constexpr int32_t WIDEST_DIRECT = 8191;  // rowBytes 4 x 8191 still fits its 15 bits

struct Writer {
    uint8_t* p;
    void word(uint32_t w) {
        *p++ = static_cast<uint8_t>(w >> 8);
        *p++ = static_cast<uint8_t>(w);
    }
    void long_word(uint32_t l) {
        word(l >> 16);
        word(l & 0xFFFF);
    }
    void rect(int32_t top, int32_t left, int32_t bottom, int32_t right) {
        word(top & 0xFFFF), word(left & 0xFFFF), word(bottom & 0xFFFF), word(right & 0xFFFF);
    }
};

bool fits_16_bits(int32_t c) { return c >= -32768 && c <= 32767; }

// Readers disagree on the count of 8-bit rows of 201 to 250 bytes:
// QuickDraw takes a byte up to 250, others (ImageMagick, netpbm) a word
// from 201. Rows of 252 bytes, whose counts every reader takes as words,
// avoid the question; the bounds keep the width.
uint32_t readable_row_bytes(uint32_t row_bytes) { return row_bytes > 200 && row_bytes <= 250 ? 252 : row_bytes; }

// picSize to be set, picFrame, the version, the extended header at 72
// dots per inch with the frame as source rect, DefHilite and a clip of the
// frame: the 54 bytes both forms begin with.
void write_opening(Writer& w, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    w.word(0);
    w.rect(top, left, bottom, right);
    w.word(PICT_VERSION), w.word(0x02FF);
    w.word(PICT_HEADER), w.word(0xFFFE), w.word(0);
    w.long_word(0x00480000), w.long_word(0x00480000);
    w.rect(top, left, bottom, right);
    w.long_word(0);
    w.word(PICT_DEF_HILITE);
    w.word(PICT_CLIP), w.word(10), w.rect(top, left, bottom, right);
}

// The DIB's row of the rect's row y, or null outside the DIB.
const uint8_t* dib_row(const PackedDib& dib, const uint8_t* pixels, int64_t y) {
    if (y < 0 || y >= dib.height) return nullptr;
    int64_t memory_row = dib.top_down ? y : dib.height - 1 - y;
    return pixels + memory_row * dib.row_bytes;
}

// The shape of a DIB as the writer reads it, from a header alone.
PackedDib shape_of(const BITMAPINFOHEADER* header, const uint8_t* pixels) {
    PackedDib dib{};
    dib.header = *header;
    dib.width = header->biWidth;
    int64_t height = header->biHeight;
    dib.top_down = height < 0;
    dib.height = static_cast<int32_t>(height < 0 ? -height : height);
    dib.row_bytes = static_cast<uint32_t>((int64_t(dib.width) * header->biBitCount + 31) / 32 * 4);
    dib.bits = pixels;
    return dib;
}

// The end: a zero byte when the rows' length is odd, then OpEndPic.
uint8_t* write_end(uint8_t* out, uint64_t rows_length) {
    if (rows_length & 1) *out++ = 0;
    *out++ = static_cast<uint8_t>(PICT_END >> 8);
    *out++ = static_cast<uint8_t>(PICT_END);
    return out;
}

Handle finish(Handle h, uint32_t size) {
    SetHandleSize(h, size);  // a shrink keeps the handle's bytes
    HandleLock lock(h);
    lock.bytes()[0] = static_cast<uint8_t>(size >> 8);
    lock.bytes()[1] = static_cast<uint8_t>(size);
    return h;
}

Handle write_8_bit(const PackedDib& dib, const RGBQUAD* colours, uint32_t colour_count, int32_t left, int32_t top,
                   int32_t right, int32_t bottom) {
    int64_t height = int64_t(bottom) - top;
    int64_t row_bytes = int64_t((right + 1) & ~1) - (left & ~1);
    if (height <= 0 || right <= left || row_bytes <= 0 || row_bytes > 0x7FFF) return 0;
    if (!fits_16_bits(left) || !fits_16_bits(top) || !fits_16_bits(right) || !fits_16_bits(bottom)) return 0;
    uint32_t r = readable_row_bytes(static_cast<uint32_t>(row_bytes));
    uint32_t count_size = r > 250 ? 2 : 1;
    uint64_t worst = (count_size + r + (r + 126) / 127) * uint64_t(height) + FIXED_8_BIT + 3;
    if (worst > LARGEST_PICTURE) return 0;
    Handle h = NewHandle(static_cast<uint32_t>(worst));
    auto* row = static_cast<uint8_t*>(std::malloc(r));
    if (!h || !row) {
        DisposeHandle(h);
        std::free(row);
        return 0;
    }
    uint64_t size;
    {
        HandleLock lock(h);
        Writer w{lock.bytes()};
        write_opening(w, left, top, right, bottom);
        w.word(PICT_PACK_BITS_RECT);
        w.word(r | 0x8000);
        w.rect(top, left, bottom, right);
        w.word(0), w.word(0), w.long_word(0);
        w.long_word(0x00480000), w.long_word(0x00480000);
        w.word(0), w.word(8), w.word(1), w.word(8);
        w.long_word(0), w.long_word(0x00024768), w.long_word(0);
        w.long_word(0x00000804), w.word(0x8000), w.word(255);
        for (uint32_t i = 0; i < 256; ++i) {
            RGBQUAD c = i < colour_count ? colours[i] : RGBQUAD{0, 0, 0, 0};
            w.word(i), w.word(c.rgbRed * 257), w.word(c.rgbGreen * 257), w.word(c.rgbBlue * 257);
        }
        w.rect(top, left, bottom, right);
        w.rect(top, left, bottom, right);
        w.word(0);
        uint8_t* out = w.p;
        for (int64_t y = 0; y < height; ++y) {
            const uint8_t* source = dib_row(dib, dib.bits, top + y);
            for (uint32_t i = 0; i < r; ++i) {
                int64_t x = int64_t(left) + i;
                row[i] = source && i < row_bytes && x >= 0 && x < dib.width ? source[x] : 0;
            }
            // Rows under 8 bytes are stored plainly, as every reader expects.
            if (r < 8) {
                std::memcpy(out, row, r);
                out += r;
                continue;
            }
            uint32_t n = pack_bits(row, r, out + count_size);
            if (count_size == 2) *out++ = static_cast<uint8_t>(n >> 8);
            *out++ = static_cast<uint8_t>(n);
            out += n;
        }
        uint64_t rows_length = out - (lock.bytes() + FIXED_8_BIT);
        out = write_end(out, rows_length);
        // The size counts a pad byte whether or not the rows needed one.
        size = FIXED_8_BIT + rows_length + 3;
        if (uint64_t(out - lock.bytes()) < size) *out = 0;
    }
    std::free(row);
    return finish(h, static_cast<uint32_t>(size));
}

// The 8-bit red, green and blue of pixel x of a direct DIB row.
struct ChannelMasks {
    uint32_t mask[3];  // red, green, blue
};

uint8_t channel_of(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
    uint32_t c = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(c >> (bits - 8));
    // Fewer bits: repeated down to fill the byte (5 bits: c * 8 + c / 4).
    uint32_t v = 0;
    for (int k = 8; k > 0; k -= bits) v |= k >= bits ? c << (k - bits) : c >> (bits - k);
    return static_cast<uint8_t>(v);
}

void direct_pixel(const PackedDib& dib, const ChannelMasks& masks, const uint8_t* row, int64_t x, uint8_t rgb[3]) {
    switch (dib.header.biBitCount) {
    case 24:
        rgb[0] = row[3 * x + 2], rgb[1] = row[3 * x + 1], rgb[2] = row[3 * x];
        return;
    case 16: {
        uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
        for (int k = 0; k < 3; ++k) rgb[k] = channel_of(v, masks.mask[k]);
        return;
    }
    default: {
        uint32_t v = row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) | (uint32_t(row[4 * x + 3]) << 24);
        for (int k = 0; k < 3; ++k) rgb[k] = channel_of(v, masks.mask[k]);
        return;
    }
    }
}

Handle write_direct(const PackedDib& dib) {
    int64_t width = dib.width, height = dib.height;
    if (width <= 0 || width > WIDEST_DIRECT || height <= 0 || height > 32767) return 0;
    ChannelMasks masks;
    if (dib.header.biCompression == BI_BITFIELDS) {
        std::memcpy(masks.mask, dib.colours, 12);
    } else if (dib.header.biBitCount == 16) {
        masks = ChannelMasks{{0x7C00, 0x03E0, 0x001F}};
    } else {
        masks = ChannelMasks{{0xFF0000, 0x00FF00, 0x0000FF}};
    }
    // Readers tell packed rows and word counts by rowBytes (QuickDraw:
    // 8 or more, above 250) or by the planes' length (ImageMagick: 8 or
    // more, above 200). Where they disagree, widths under 3 and of 63 to
    // 66, the map is wider (3 or 67 pixels) and its source rect picks the
    // width.
    int64_t map_width = width < 3 ? 3 : width >= 63 && width <= 66 ? 67 : width;
    uint32_t row_bytes = static_cast<uint32_t>(map_width) * 4;
    uint32_t planes = static_cast<uint32_t>(map_width) * 3;
    uint32_t count_size = row_bytes > 250 ? 2 : 1;
    uint64_t worst = (count_size + pack_bits_bound(planes)) * uint64_t(height) + FIXED_DIRECT + 3;
    Handle h = NewHandle(static_cast<uint32_t>(worst));
    auto* row = static_cast<uint8_t*>(std::malloc(planes));
    if (!h || !row) {
        DisposeHandle(h);
        std::free(row);
        return 0;
    }
    int32_t right = static_cast<int32_t>(width), bottom = static_cast<int32_t>(height);
    uint64_t size;
    {
        HandleLock lock(h);
        Writer w{lock.bytes()};
        write_opening(w, 0, 0, right, bottom);
        w.word(PICT_DIRECT_BITS_RECT);
        w.long_word(0x000000FF);
        w.word(row_bytes | 0x8000);
        w.rect(0, 0, bottom, static_cast<int32_t>(map_width));
        w.word(0), w.word(4), w.long_word(0);
        w.long_word(0x00480000), w.long_word(0x00480000);
        w.word(16), w.word(32), w.word(3), w.word(8);
        w.long_word(0), w.long_word(0), w.long_word(0);
        w.rect(0, 0, bottom, right);
        w.rect(0, 0, bottom, right);
        w.word(0);
        uint8_t* out = w.p;
        for (int64_t y = 0; y < height; ++y) {
            const uint8_t* source = dib_row(dib, dib.bits, y);
            std::memset(row, 0, planes);
            for (int64_t x = 0; x < width; ++x) {
                uint8_t rgb[3];
                direct_pixel(dib, masks, source, x, rgb);
                row[x] = rgb[0], row[map_width + x] = rgb[1], row[2 * map_width + x] = rgb[2];
            }
            uint32_t n = pack_bits(row, planes, out + count_size);
            if (count_size == 2) *out++ = static_cast<uint8_t>(n >> 8);
            *out++ = static_cast<uint8_t>(n);
            out += n;
        }
        uint64_t rows_length = out - (lock.bytes() + FIXED_DIRECT);
        out = write_end(out, rows_length);
        size = out - lock.bytes();
    }
    std::free(row);
    return finish(h, static_cast<uint32_t>(size));
}

// A 1- or 4-bit DIB as one of 8 bits, its colours kept.
Handle write_widened(const PackedDib& dib) {
    int bits = dib.header.biBitCount;
    uint64_t row_bytes = (uint64_t(dib.width) + 3) / 4 * 4;
    uint64_t size = row_bytes * uint64_t(dib.height);
    if (size > LARGEST_PICTURE) return 0;
    auto* pixels = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!pixels) return 0;
    for (int64_t y = 0; y < dib.height; ++y) {
        const uint8_t* source = dib.bits + y * dib.row_bytes;
        uint8_t* out = pixels + y * row_bytes;
        for (int64_t x = 0; x < dib.width; ++x) {
            out[x] = bits == 4 ? (source[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (source[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    PackedDib wide = dib;
    wide.header.biBitCount = 8;
    wide.row_bytes = static_cast<uint32_t>(row_bytes);
    wide.bits = pixels;
    Handle h = write_8_bit(wide, dib.colours, dib.colour_count, 0, 0, dib.width, dib.height);
    std::free(pixels);
    return h;
}

}  // namespace

Handle dib_to_pict(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) {
    if (header->biBitCount != 8) return 0;
    PackedDib dib = shape_of(header, pixels);
    uint32_t count = dib_color_count(header);
    auto* colours = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) + header->biSize);
    return write_8_bit(dib, colours, count < 256 ? count : 256, left, top, right, bottom);
}

Handle dib_handle_to_pict(Handle handle) {
    auto* dib = static_cast<PackedDib*>(std::malloc(sizeof(PackedDib)));
    if (!dib) return 0;
    Handle picture = 0;
    {
        HandleLock lock(handle);
        if (read_packed_dib(lock.bytes(), static_cast<uint32_t>(GetHandleSize(handle)), *dib) &&
            (dib->header.biCompression == BI_RGB || dib->header.biCompression == BI_BITFIELDS)) {
            switch (dib->header.biBitCount) {
            case 8:
                picture = write_8_bit(*dib, dib->colours, dib->colour_count, 0, 0, dib->width, dib->height);
                break;
            case 1:
            case 4: picture = write_widened(*dib); break;
            default: picture = write_direct(*dib); break;
            }
        }
    }
    std::free(dib);
    return picture;
}

}  // namespace tolvar
