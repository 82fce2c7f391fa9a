#include "graphics/pict/dib_capture.h"

#include <cstring>

namespace tolvar {

static bool is_core_header(const BITMAPINFOHEADER* header) { return header->biSize == sizeof(BITMAPCOREHEADER); }

static uint32_t bit_count(const BITMAPINFOHEADER* header) {
    return is_core_header(header) ? reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcBitCount
                                  : header->biBitCount;
}

uint32_t dib_color_count(const BITMAPINFOHEADER* header) {
    if (!is_core_header(header) && header->biClrUsed != 0) return header->biClrUsed;
    switch (bit_count(header)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

uint32_t dib_color_table_size(const BITMAPINFOHEADER* header) {
    return dib_color_count(header) * (is_core_header(header) ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD));
}

uint8_t* dib_bits_pointer(BITMAPINFOHEADER* header) {
    return reinterpret_cast<uint8_t*>(header) + header->biSize + dib_color_table_size(header);
}

BITMAPINFOHEADER init_bitmap_info_header(int32_t width, int32_t height, int32_t bits) {
    BITMAPINFOHEADER h;
    std::memset(&h, 0, sizeof h);
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24;
    int64_t row = (static_cast<int64_t>(width) * h.biBitCount + 31) / 32 * 4;
    int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    int64_t size = row * rows;
    h.biSizeImage = size > 0 && size <= 0x7FFFFFFF ? static_cast<DWORD>(size) : 0;
    return h;
}

int32_t palette_size(HDC dc) {
    int32_t n = GetDeviceCaps(dc, SIZEPALETTE);
    return n != 0 ? n : GetDeviceCaps(dc, NUMCOLORS);
}

HPALETTE create_explicit_palette() {
    HDC screen = GetDC(nullptr);
    if (!screen) return nullptr;
    int32_t n = palette_size(screen);
    ReleaseDC(nullptr, screen);
    // A device palette has at most 256 entries; deeper screens have none.
    if (n <= 0) return nullptr;
    if (n > 256) n = 256;
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } palette;
    palette.version = 0x300;
    palette.count = static_cast<WORD>(n);
    for (int32_t i = 0; i < n; ++i) {
        palette.entries[i] = PALETTEENTRY{static_cast<BYTE>(i & 0xFF), static_cast<BYTE>(i >> 8), 0, PC_EXPLICIT};
    }
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&palette));
}

HGLOBAL capture_dib(HBITMAP bitmap) {
    if (!bitmap) return nullptr;
    BITMAP description;
    if (!GetObjectA(bitmap, sizeof description, &description)) return nullptr;
    BITMAPINFOHEADER header = init_bitmap_info_header(description.bmWidth, description.bmHeight,
                                                      description.bmPlanes * description.bmBitsPixel);
    if (header.biSizeImage == 0) return nullptr;
    uint32_t table = dib_color_table_size(&header);
    HGLOBAL block = GlobalAlloc(GHND, sizeof header + table + header.biSizeImage);
    if (!block) return nullptr;
    auto* dib = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    std::memcpy(dib, &header, sizeof header);
    HPALETTE palette = create_explicit_palette();
    HDC screen = GetDC(nullptr);
    HPALETTE previous = nullptr;
    if (screen && palette) {
        previous = SelectPalette(screen, palette, FALSE);
        RealizePalette(screen);
    }
    int lines = screen ? GetDIBits(screen, bitmap, 0, static_cast<UINT>(description.bmHeight), dib_bits_pointer(dib),
                                   reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS)
                       : 0;
    if (screen) {
        if (previous) SelectPalette(screen, previous, FALSE);
        ReleaseDC(nullptr, screen);
    }
    if (palette) DeleteObject(palette);
    // The rows lie after a whole table, whatever count GetDIBits wrote back.
    dib->biClrUsed = 0;
    GlobalUnlock(block);
    if (lines == 0) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

}  // namespace tolvar
