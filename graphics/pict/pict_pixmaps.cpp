// Bit images of pictures. A PixMap becomes a bottom-up DIB (the first row
// of the picture in the last row of the DIB): indexed pixels of 1, 4 and 8
// bits as they are, 2-bit pixels widened to 4 bits, 16- and 32-bit pixels
// as 24-bit blue, green, red. A BitMap becomes a monochrome bitmap drawn
// in the DC's text colour (its set bits) and background colour.
//
// Rows are stored plainly when packType is 1 or rowBytes is below 8, else
// PackBits-coded after a count of their bytes (a word when rowBytes is
// above 250). Each row converts the width's pixels, never rowBytes' worth:
// the rest of a padded row is skipped.
#include "graphics/pict/pict_pixmaps.h"

#include <cstdlib>
#include <cstring>

#include "core/value.h"
#include "graphics/current_port.h"
#include "graphics/pict/dib_picture.h"
#include "graphics/pict/packbits.h"
#include "graphics/pict/pict_opcodes.h"
#include "graphics/pict/pict_reader.h"

namespace tolvar {

namespace {

constexpr LONG DOTS_PER_METRE = 2834;  // 72 dots per inch
constexpr uint64_t LARGEST_BLOCK = 0x7FFFFFFF;
constexpr uint32_t WHITE = 0xFFFFFF;

// A rect record as the picture holds it, unmapped.
struct QdRect {
    int16_t top, left, bottom, right;
};

QdRect read_qd_rect(PictReader& in) {
    QdRect r;
    r.top = in.read_short();
    r.left = in.read_short();
    r.bottom = in.read_short();
    r.right = in.read_short();
    return r;
}

// What a bit image says before its rows.
struct BitImage {
    int32_t row_bytes;  // the low 15 bits of the record's rowBytes
    QdRect bounds;
    int32_t width, height;
    QdRect source, destination;
    uint16_t mode;
};

// Where the image goes: srcRect's part of it (all of it when srcRect
// leaves the bounds) into dstRect, placed by the mapping; only the rows
// decoded, the first `rows` from the top.
struct Placement {
    int x, y, width, height;
    int source_x, source_y, source_width, source_height;
    bool stretched() const { return width != source_width || height != source_height; }
};

bool place(const PictReader& in, const BitImage& image, int32_t rows, int32_t dx, int32_t dy, Placement& p) {
    const QdRect &b = image.bounds, &s = image.source, &d = image.destination;
    p.source_x = 0, p.source_y = 0, p.source_width = image.width, p.source_height = image.height;
    if (s.left >= b.left && s.top >= b.top && s.right <= b.right && s.bottom <= b.bottom && s.left < s.right &&
        s.top < s.bottom) {
        p.source_x = s.left - b.left, p.source_y = s.top - b.top;
        p.source_width = s.right - s.left, p.source_height = s.bottom - s.top;
    }
    int64_t width = d.right - d.left, height = d.bottom - d.top;
    if (width <= 0 || height <= 0) return false;
    if (in.scaling) {
        p.x = in.map_h(d.left), p.y = in.map_v(d.top);
        width = static_cast<int16_t>(width * in.h_numerator / in.h_denominator);
        height = static_cast<int16_t>(height * in.v_numerator / in.v_denominator);
    } else {
        p.x = d.left + dx, p.y = d.top + dy;
    }
    if (p.source_y >= rows) return false;
    if (p.source_y + p.source_height > rows) {
        int32_t kept = rows - p.source_y;
        height = height * kept / p.source_height;
        p.source_height = kept;
    }
    p.width = static_cast<int>(width), p.height = static_cast<int>(height);
    return p.width != 0 && p.height != 0;
}

// The count of a packed row's bytes, then the bytes; null (damage) when
// they are not all there.
const uint8_t* take_packed_row(PictReader& in, bool word_count, uint32_t& count) {
    if (!in.has(word_count ? 2 : 1)) return nullptr;
    count = word_count ? in.read_word() : in.read_byte();
    return in.take(count);
}

// How the rows of a PixMap are stored and converted.
enum class RowForm {
    indexed,    // 1, 4, 8 bits: the bytes as they are
    two_bit,    // 2 bits, widened to 4
    rgb555,     // 16-bit items, x and 5 bits each of red, green, blue
    xrgb,       // 32-bit items, x, red, green, blue
    rgb,        // 3 bytes red, green, blue (packType 2)
    planes,     // the red, then the green, then the blue plane of the row
    nothing,    // a packType with no rule: the rows are read, not stored
};

struct RowRule {
    RowForm form;
    bool packed;
    int item_size;           // of the PackBits data
    uint64_t stored_bytes;   // that an unpacked row takes in the picture
    uint64_t needed_bytes;   // the least rowBytes that holds the width's pixels
};

RowRule row_rule(int pixel_size, int pack_type, int32_t row_bytes, int64_t width) {
    RowForm by_size = pixel_size == 2    ? RowForm::two_bit
                      : pixel_size == 16 ? RowForm::rgb555
                      : pixel_size == 32 ? RowForm::xrgb
                                         : RowForm::indexed;
    uint64_t needed = pixel_size <= 8 ? uint64_t(width * pixel_size + 7) / 8 : uint64_t(width) * (pixel_size / 8);
    switch (pack_type) {
    case 1: return RowRule{by_size, false, 1, uint64_t(row_bytes), needed};
    case 2:
        if (pixel_size > 8) return RowRule{RowForm::rgb, false, 1, uint64_t(width) * 3, 0};
        break;
    case 0:
        if (pixel_size <= 8) return RowRule{by_size, true, 1, 0, needed};
        break;
    case 3: return RowRule{RowForm::rgb555, true, 2, 0, uint64_t(width) * 2};
    case 4: return RowRule{RowForm::planes, true, 1, 0, 0};
    }
    return RowRule{RowForm::nothing, true, 1, 0, 0};
}

uint8_t widen5(uint32_t c) { return static_cast<uint8_t>(c * 8 + c / 4); }

// One decoded row of n bytes into a DIB row of stride bytes. Answers false
// when a row of planes is not three planes of the width.
bool store_row(RowForm form, const uint8_t* row, uint64_t n, uint8_t* out, uint32_t stride, int64_t width,
               int pixel_size) {
    switch (form) {
    case RowForm::indexed: {
        uint64_t bytes = uint64_t(width * pixel_size + 7) / 8;
        if (bytes > n) bytes = n;
        std::memcpy(out, row, bytes);
        return true;
    }
    case RowForm::two_bit: {
        uint64_t bytes = uint64_t(width + 3) / 4;
        if (bytes > n) bytes = n;
        for (uint64_t i = 0; i < bytes && 2 * i + 1 < stride; ++i) {
            uint8_t b = row[i];
            out[2 * i] = static_cast<uint8_t>(((b >> 6) << 4) | ((b >> 4) & 3));
            out[2 * i + 1] = static_cast<uint8_t>((((b >> 2) & 3) << 4) | (b & 3));
        }
        return true;
    }
    case RowForm::rgb555: {
        uint64_t pixels = n / 2 < uint64_t(width) ? n / 2 : width;
        for (uint64_t x = 0; x < pixels; ++x) {
            uint32_t v = (row[2 * x] << 8) | row[2 * x + 1];
            out[3 * x] = widen5(v & 31);
            out[3 * x + 1] = widen5((v >> 5) & 31);
            out[3 * x + 2] = widen5((v >> 10) & 31);
        }
        return true;
    }
    case RowForm::xrgb: {
        uint64_t pixels = n / 4 < uint64_t(width) ? n / 4 : width;
        for (uint64_t x = 0; x < pixels; ++x) {
            out[3 * x] = row[4 * x + 3];
            out[3 * x + 1] = row[4 * x + 2];
            out[3 * x + 2] = row[4 * x + 1];
        }
        return true;
    }
    case RowForm::rgb: {
        uint64_t pixels = n / 3 < uint64_t(width) ? n / 3 : width;
        for (uint64_t x = 0; x < pixels; ++x) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
        return true;
    }
    case RowForm::planes: {
        if (n != uint64_t(width) * 3) return false;
        const uint8_t *red = row, *green = row + width, *blue = row + 2 * width;
        for (int64_t x = 0; x < width; ++x) {
            out[3 * x] = blue[x];
            out[3 * x + 1] = green[x];
            out[3 * x + 2] = red[x];
        }
        return true;
    }
    case RowForm::nothing: return true;
    }
    return true;
}

// A bottom-up DIB of a PixMap, with 256 colours.
struct PixMapDib {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// The pixel of an indexed DIB row, and its replacement.
uint32_t index_at(const uint8_t* row, int64_t x, int bits) {
    if (bits == 8) return row[x];
    if (bits == 4) return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

void set_index(uint8_t* row, int64_t x, int bits, uint32_t index) {
    if (bits == 8) {
        row[x] = static_cast<uint8_t>(index);
    } else if (bits == 4) {
        int shift = x % 2 ? 0 : 4;
        row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(15 << shift)) | ((index & 15) << shift));
    } else {
        int shift = 7 - static_cast<int>(x % 8);
        row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(1 << shift)) | ((index & 1) << shift));
    }
}

// Transparent mode's first pass: a mask, set where a pixel is not the
// background, drawn with SRCPAINT so that what will be drawn turns white;
// then the background pixels of the image become white, so that drawing
// it with SRCAND leaves the destination where the background was.
bool draw_transparent_mask(HDC dc, const PixMapBits& b) {
    const BITMAPINFOHEADER& h = b.info->bmiHeader;
    int64_t width = h.biWidth, height = h.biHeight;
    int bits = h.biBitCount;
    uint32_t mask_stride = static_cast<uint32_t>((width + 31) / 32 * 4);
    auto* mask = static_cast<uint8_t*>(std::calloc(size_t(mask_stride) * size_t(height), 1));
    if (!mask) return false;
    uint8_t bg[3] = {GetBValue(b.background), GetGValue(b.background), GetRValue(b.background)};
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* row = b.pixels + y * b.stride;
        uint8_t* mask_row = mask + y * mask_stride;
        for (int64_t x = 0; x < width; ++x) {
            bool is_background;
            if (bits == 24) {
                uint8_t* px = row + 3 * x;
                is_background = std::memcmp(px, bg, 3) == 0;
                if (is_background) std::memset(px, 0xFF, 3);
            } else {
                is_background = index_at(row, x, bits) == b.background_index;
                if (is_background) set_index(row, x, bits, b.white_index);
            }
            if (!is_background) mask_row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header = h;
    info.header.biBitCount = 1;
    info.header.biClrUsed = info.header.biClrImportant = 2;
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    stretch_dib_bits_retry(dc, b.x, b.y, b.width, b.height, b.source_x,
                           static_cast<int>(height - b.source_y - b.source_height), b.source_width, b.source_height,
                           mask, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCPAINT);
    std::free(mask);
    return true;
}

// The fields of a PixMap after its bounds, its colour table, rects and
// mode, its rows decoded into a DIB and blitted.
int draw_pict_pixmap(HDC dc, PictReader& in, BitImage& image, int32_t dx, int32_t dy) {
    const uint8_t* fields = in.take(36);
    if (!fields) return 0;
    int pack_type = read_be16(fields + 2), pixel_size = read_be16(fields + 18);
    if (image.row_bytes < 8) pack_type = 1;
    int dib_bits;
    switch (pixel_size) {
    case 1:
    case 4:
    case 8: dib_bits = pixel_size; break;
    case 2: dib_bits = 4; break;
    case 16:
    case 32: dib_bits = 24; break;
    default: return in.damage(), 0;  // no rule for other sizes
    }
    if (pack_type == 0 && pixel_size == 16) pack_type = 3;
    if (pack_type == 0 && pixel_size == 32) pack_type = 4;

    auto* dib = static_cast<PixMapDib*>(std::calloc(1, sizeof(PixMapDib)));
    if (!dib) return PIXMAP_NO_MEMORY;
    COLORREF background = GetBkColor(dc);
    if (background >> 24) background = GetNearestColor(dc, background);
    background &= WHITE;
    uint32_t background_index = 0, white_index = 0;
    if (pixel_size <= 8) {
        const uint8_t* ct = in.take(8);
        uint64_t entries = ct ? uint64_t(read_be16(ct + 6)) + 1 : 0;
        // The table, and the rects and mode after it, looked ahead to.
        if (!ct || !in.has(entries * 8 + 18)) {
            std::free(dib);
            return 0;
        }
        const uint8_t* table = in.position;
        bool transparent = read_be16(table + entries * 8 + 16) % 64 == 36;
        bool background_found = false, white_found = false;
        for (uint32_t i = 0; i < entries && i < 256; ++i) {
            const uint8_t* e = table + 8 * i;
            RGBQUAD c{e[6], e[4], e[2], 0};
            dib->colours[i] = c;
            COLORREF rgb = RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
            if (transparent && !background_found && rgb == background) background_index = i, background_found = true;
            if (transparent && !white_found && rgb == WHITE) white_index = i, white_found = true;
        }
        in.skip(entries * 8);
    }
    if (!in.has(18)) {
        std::free(dib);
        return 0;
    }
    image.source = read_qd_rect(in);
    image.destination = read_qd_rect(in);
    image.mode = in.read_word();

    const int64_t width = image.width, height = image.height;
    RowRule rule = row_rule(pixel_size, pack_type, image.row_bytes, width);
    bool word_count = pict_row_counts_in_words(in, image.row_bytes);
    uint64_t stride = uint64_t((width * dib_bits + 31) / 32) * 4;
    // Sizes are checked before anything is allocated: the rows must fit in
    // what is left of the picture.
    uint64_t least = rule.packed ? uint64_t(height) * (word_count ? 2 : 1) : uint64_t(height) * rule.stored_bytes;
    if (uint64_t(image.row_bytes) < rule.needed_bytes || !in.has(least)) {
        std::free(dib);
        return in.damage(), 0;
    }
    uint64_t row_capacity = rule.form == RowForm::planes && uint64_t(width) * 3 > uint64_t(image.row_bytes)
                                ? uint64_t(width) * 3
                                : uint64_t(image.row_bytes);
    uint8_t* pixels = stride * height <= LARGEST_BLOCK ? static_cast<uint8_t*>(std::calloc(stride * height, 1)) : nullptr;
    uint8_t* row = rule.packed ? static_cast<uint8_t*>(std::malloc(row_capacity)) : nullptr;
    if (!pixels || (rule.packed && !row)) {
        std::free(pixels);
        std::free(row);
        std::free(dib);
        return PIXMAP_NO_MEMORY;
    }

    // Rows from the end of the buffer backwards.
    int64_t rows = 0;
    for (; rows < height; ++rows) {
        uint8_t* out = pixels + (height - 1 - rows) * stride;
        const uint8_t* data;
        uint64_t n;
        if (rule.packed) {
            uint32_t count;
            const uint8_t* packed = take_packed_row(in, word_count, count);
            if (!packed) break;
            n = unpack_bits(packed, count, row, static_cast<uint32_t>(row_capacity), rule.item_size);
            data = row;
        } else {
            data = in.take(rule.stored_bytes);
            if (!data) break;
            n = rule.stored_bytes;
        }
        if (!store_row(rule.form, data, n, out, static_cast<uint32_t>(stride), width, pixel_size)) {
            in.damage();
            break;
        }
    }
    std::free(row);

    BITMAPINFOHEADER& h = dib->header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = static_cast<LONG>(width);
    h.biHeight = static_cast<LONG>(height);
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(dib_bits);
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = h.biYPelsPerMeter = DOTS_PER_METRE;

    int result = 0;
    Placement p;
    if (place(in, image, static_cast<int32_t>(rows), dx, dy, p)) {
        PixMapBits bits{reinterpret_cast<const BITMAPINFO*>(dib), pixels, static_cast<uint32_t>(stride), p.source_x,
                        p.source_y, p.source_width, p.source_height, p.x, p.y, p.width, p.height, image.mode,
                        background, background_index, white_index};
        result = pixmap_bits_hook ? pixmap_bits_hook(dc, bits) : draw_pixmap_bits(dc, bits);
    }
    std::free(pixels);
    std::free(dib);
    return result;
}

// A BitMap: one bit a pixel, set bits in the foreground (the DC's text
// colour), clear bits in the background. srcBic whitens where bits are set
// and leaves the rest; every other mode paints both kinds of bits.
int draw_pict_bitmap(HDC dc, PictReader& in, bool packed_rows, BitImage& image, int32_t dx, int32_t dy) {
    if (!in.has(18)) return 0;
    image.source = read_qd_rect(in);
    image.destination = read_qd_rect(in);
    image.mode = in.read_word();
    const int64_t width = image.width, height = image.height;
    uint64_t needed = uint64_t(width + 7) / 8;
    bool packed = packed_rows && image.row_bytes >= 8;
    bool word_count = pict_row_counts_in_words(in, image.row_bytes);
    uint64_t least = packed ? uint64_t(height) * (word_count ? 2 : 1) : uint64_t(height) * image.row_bytes;
    if (uint64_t(image.row_bytes) < needed || !in.has(least)) return in.damage(), 0;
    // CreateBitmap takes rows of whole 16-bit words.
    uint64_t stride = uint64_t(width + 15) / 16 * 2;
    uint8_t* bits = stride * height <= LARGEST_BLOCK ? static_cast<uint8_t*>(std::calloc(stride * height, 1)) : nullptr;
    uint8_t* row = packed ? static_cast<uint8_t*>(std::malloc(image.row_bytes)) : nullptr;
    if (!bits || (packed && !row)) {
        std::free(bits);
        std::free(row);
        return PIXMAP_NO_MEMORY;
    }
    int64_t rows = 0;
    for (; rows < height; ++rows) {
        const uint8_t* data;
        uint64_t n;
        if (packed) {
            uint32_t count;
            const uint8_t* p = take_packed_row(in, word_count, count);
            if (!p) break;
            n = unpack_bits(p, count, row, static_cast<uint32_t>(image.row_bytes), 1);
            data = row;
        } else {
            data = in.take(image.row_bytes);
            if (!data) break;
            n = image.row_bytes;
        }
        std::memcpy(bits + rows * stride, data, n < needed ? n : needed);
    }
    std::free(row);
    HBITMAP bitmap = CreateBitmap(static_cast<int>(width), static_cast<int>(height), 1, 1, bits);
    std::free(bits);
    if (!bitmap) return PIXMAP_NO_MEMORY;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) {
        DeleteObject(bitmap);
        return PIXMAP_NO_MEMORY;
    }
    HGDIOBJ previous = SelectObject(memory, bitmap);
    Placement p;
    if (place(in, image, static_cast<int32_t>(rows), dx, dy, p)) {
        // A monochrome source takes the DC's background colour for its 1
        // bits and the text colour for its 0 bits: the two swapped, a copy
        // draws the set bits in the foreground. srcBic ORs white onto the
        // set bits and black onto the others, whatever the colours.
        COLORREF foreground = GetTextColor(dc), background = GetBkColor(dc);
        bool bic = image.mode == 3;
        SetTextColor(dc, bic ? RGB(0, 0, 0) : background);
        SetBkColor(dc, bic ? RGB(255, 255, 255) : foreground);
        DWORD rop = bic ? SRCPAINT : SRCCOPY;
        if (p.stretched()) {
            SetStretchBltMode(dc, COLORONCOLOR);
            SetStretchBltMode(memory, COLORONCOLOR);
            StretchBlt(dc, p.x, p.y, p.width, p.height, memory, p.source_x, p.source_y, p.source_width,
                       p.source_height, rop);
        } else {
            BitBlt(dc, p.x, p.y, p.width, p.height, memory, p.source_x, p.source_y, rop);
        }
        SetTextColor(dc, foreground);
        SetBkColor(dc, background);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return 0;
}

}  // namespace

PixMapBitsHook pixmap_bits_hook = nullptr;

int draw_pixmap_bits(HDC dc, const PixMapBits& b) {
    int mode = b.mode % 64;
    DWORD rop = mode == 1 ? SRCAND : mode == 3 ? NOTSRCERASE : mode == 36 ? SRCAND : SRCCOPY;
    if (b.width != b.source_width || b.height != b.source_height) SetStretchBltMode(dc, COLORONCOLOR);
    if (mode == 36 && !draw_transparent_mask(dc, b)) return PIXMAP_NO_MEMORY;
    stretch_dib_bits_retry(dc, b.x, b.y, b.width, b.height, b.source_x,
                           static_cast<int>(b.info->bmiHeader.biHeight - b.source_y - b.source_height), b.source_width,
                           b.source_height, b.pixels, b.info, DIB_RGB_COLORS, rop);
    return 0;
}

// Some writers (netpbm's) use words from 201 on: a first count byte of 0,
// which no packed row of 8 bytes or more can have, tells them.
bool pict_row_counts_in_words(const PictReader& in, int32_t row_bytes) {
    return row_bytes > 250 || (in.bytes_left() >= 2 && in.position[0] == 0);
}

int pict_pixmap_opcode(PictReader& in, uint16_t opcode, int32_t dx, int32_t dy) {
    HDC dc = current_port.dc;
    if (opcode == PICT_DIRECT_BITS_RECT && !in.skip(4)) return 0;  // the base address
    if (!in.has(10)) return 0;
    uint16_t row_bytes = in.read_word();
    BitImage image{};
    image.row_bytes = row_bytes & 0x7FFF;
    image.bounds = read_qd_rect(in);
    image.width = image.bounds.right - image.bounds.left;
    image.height = image.bounds.bottom - image.bounds.top;
    // An image without width or height draws nothing, and what follows it
    // cannot be found.
    if (image.width <= 0 || image.height <= 0) return in.damage(), 0;
    if (row_bytes & 0x8000) return draw_pict_pixmap(dc, in, image, dx, dy);
    return draw_pict_bitmap(dc, in, opcode != PICT_BITS_RECT, image, dx, dy);
}

}  // namespace tolvar
