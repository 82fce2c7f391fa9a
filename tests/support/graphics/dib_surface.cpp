#include "tests/support/graphics/dib_surface.h"

#include <cstdio>
#include <cstdlib>

namespace tolvar::test {

DibSection::DibSection(int width, int height, uint32_t fill_colour) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_ || !bits) std::abort();
    bits_ = static_cast<uint32_t*>(bits);
    fill(fill_colour);
}

DibSection::~DibSection() { DeleteObject(bitmap_); }

void DibSection::fill(uint32_t colour) {
    GdiFlush();
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = colour;
}

uint32_t DibSection::pixel(int x, int y) const {
    GdiFlush();
    return bits_[y * width_ + x] & 0xFFFFFF;
}

std::vector<uint32_t> DibSection::pixels() const {
    GdiFlush();
    std::vector<uint32_t> out(bits_, bits_ + width_ * height_);
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
}

DibSurface::DibSurface(int width, int height, uint32_t fill_colour)
    : section_(width, height, fill_colour), dc_(CreateCompatibleDC(nullptr)) {
    if (!dc_) std::abort();
    previous_ = SelectObject(dc_, section_.bitmap());
}

DibSurface::~DibSurface() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
}

ReferenceImage::ReferenceImage(int width, int height, uint32_t fill)
    : width_(width), height_(height), pixels_(size_t(width) * height, fill) {}

void ReferenceImage::fill_rect(int left, int top, int right, int bottom, uint32_t colour) {
    for (int y = top < 0 ? 0 : top; y < bottom && y < height_; ++y) {
        for (int x = left < 0 ? 0 : left; x < right && x < width_; ++x) pixels_[y * width_ + x] = colour;
    }
}

void ReferenceImage::set(int x, int y, uint32_t colour) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) pixels_[y * width_ + x] = colour;
}

void ReferenceImage::line(int x0, int y0, int x1, int y1, uint32_t colour) {
    int dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0;
    int dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
    if (dx && dy && std::abs(x1 - x0) != std::abs(y1 - y0)) std::abort();
    for (int x = x0, y = y0;; x += dx, y += dy) {
        set(x, y, colour);
        if (x == x1 && y == y1) break;
    }
}

static std::string pixel_difference(int width, int height, const std::vector<uint32_t>& got,
                                    const std::vector<uint32_t>& want) {
    std::string out;
    int shown = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t g = got[y * width + x], e = want[y * width + x];
            if (g == e) continue;
            if (shown++ < 10) {
                char line[64];
                std::snprintf(line, sizeof line, "(%d,%d): drawn %06X, expected %06X\n", x, y, g, e);
                out += line;
            }
        }
    }
    if (shown > 10) out += std::to_string(shown - 10) + " more\n";
    return out;
}

std::string image_difference(const DibSurface& drawn, const ReferenceImage& expected) {
    if (drawn.width() != expected.width() || drawn.height() != expected.height()) return "sizes differ\n";
    return pixel_difference(drawn.width(), drawn.height(), drawn.pixels(), expected.pixels());
}

std::string image_difference(const DibSection& drawn, const ReferenceImage& expected) {
    if (drawn.width() != expected.width() || drawn.height() != expected.height()) return "sizes differ\n";
    return pixel_difference(drawn.width(), drawn.height(), drawn.pixels(), expected.pixels());
}

std::string image_difference(const DibSurface& drawn, const DibSurface& expected) {
    if (drawn.width() != expected.width() || drawn.height() != expected.height()) return "sizes differ\n";
    return pixel_difference(drawn.width(), drawn.height(), drawn.pixels(), expected.pixels());
}

}  // namespace tolvar::test
