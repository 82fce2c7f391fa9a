#include "graphics/pict/dib_picture.h"

#include <cstdlib>
#include <cstring>

#include "core/value.h"

namespace tolvar {

constexpr uint32_t INFO_HEADER_SIZE = 40;

bool is_dib_picture(const uint8_t* data, uint32_t size) {
    if (!data || size < INFO_HEADER_SIZE) return false;
    return read_le32(data) == INFO_HEADER_SIZE && read_le16(data + 12) == 1 && read_le16(data + 14) <= 32;
}

int stretch_dib_bits_retry(HDC dc, int x, int y, int width, int height, int source_x, int source_y,
                           int source_width, int source_height, const void* bits, const BITMAPINFO* info,
                           UINT usage, DWORD rop) {
    int lines = StretchDIBits(dc, x, y, width, height, source_x, source_y, source_width, source_height, bits, info,
                              usage, rop);
    if (lines == 0) {
        GlobalCompact(1000000);
        lines = StretchDIBits(dc, x, y, width, height, source_x, source_y, source_width, source_height, bits, info,
                              usage, rop);
    }
    return lines;
}

static uint64_t dib_row_bytes(int64_t width, int bits) { return uint64_t((width * bits + 31) / 32) * 4; }

bool read_packed_dib(const uint8_t* data, uint32_t size, PackedDib& out) {
    if (!is_dib_picture(data, size)) return false;
    std::memcpy(&out.header, data, INFO_HEADER_SIZE);
    BITMAPINFOHEADER& h = out.header;
    int bits = h.biBitCount;
    uint32_t compression = h.biCompression;
    bool known = (compression == BI_RGB && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                 (compression == BI_BITFIELDS && (bits == 16 || bits == 32)) ||
                 (compression == BI_RLE8 && bits == 8) || (compression == BI_RLE4 && bits == 4);
    if (!known || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    out.width = h.biWidth;
    out.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    out.top_down = h.biHeight < 0;
    bool compressed = compression == BI_RLE8 || compression == BI_RLE4;
    if (compressed && (out.top_down || h.biSizeImage == 0)) return false;
    uint64_t row_bytes = dib_row_bytes(out.width, bits);
    if (row_bytes > 0xFFFFFFFFu) return false;
    out.row_bytes = static_cast<uint32_t>(row_bytes);
    uint64_t rows = compressed ? h.biSizeImage : row_bytes * uint64_t(out.height);
    uint32_t by_bits = compression == BI_BITFIELDS ? 3 : bits <= 8 ? 1u << bits : 0;
    uint32_t count = by_bits;
    auto fits = [&](uint32_t entries) { return INFO_HEADER_SIZE + uint64_t(entries) * 4 + rows <= size; };
    if (!fits(count)) {
        // The table of biClrUsed entries, when it alone leaves room.
        if (bits > 8 || h.biClrUsed == 0 || h.biClrUsed >= by_bits || !fits(h.biClrUsed)) return false;
        count = h.biClrUsed;
    }
    std::memset(out.colours, 0, sizeof out.colours);
    std::memcpy(out.colours, data + INFO_HEADER_SIZE, count * 4);
    out.colour_count = count;
    h.biClrUsed = bits <= 8 ? count : 0;
    h.biClrImportant = 0;
    out.bits = data + INFO_HEADER_SIZE + count * 4;
    out.bits_size = static_cast<uint32_t>(rows);
    return true;
}

void draw_dib_picture(HDC dc, const uint8_t* data, uint32_t size, const RECT& destination) {
    // The header is copied out with its colours, as one BITMAPINFO.
    auto* dib = static_cast<PackedDib*>(std::malloc(sizeof(PackedDib)));
    if (!dib) return;
    if (read_packed_dib(data, size, *dib)) {
        auto* info = reinterpret_cast<const BITMAPINFO*>(&dib->header);
        int16_t width = static_cast<int16_t>(dib->width), height = static_cast<int16_t>(dib->height);
        int32_t to_width = destination.right - destination.left, to_height = destination.bottom - destination.top;
        if (width > 0 && height > 0) {
            if (to_width == width && to_height == height) {
                stretch_dib_bits_retry(dc, destination.left, destination.top, width, height, 0, 0, width, height,
                                       dib->bits, info, DIB_RGB_COLORS, SRCCOPY);
            } else {
                int previous = SetStretchBltMode(dc, COLORONCOLOR);
                stretch_dib_bits_retry(dc, destination.left, destination.top, static_cast<int16_t>(to_width),
                                       static_cast<int16_t>(to_height), 0, 0, width, height, dib->bits, info,
                                       DIB_RGB_COLORS, SRCCOPY);
                SetStretchBltMode(dc, previous);
            }
        }
    }
    std::free(dib);
}

}  // namespace tolvar
