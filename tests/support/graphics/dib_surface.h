// Drawing read back headless: a 32-bit top-down DIB section, alone or
// selected into a memory DC, its pixels read after GdiFlush; and a reference image of the
// same size filled by rectangles and single pixels, computed without GDI.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolvar::test {

// Pixels are 0x00RRGGBB.
constexpr uint32_t rgb_pixel(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;

// A 32-bit top-down DIB section, filled at first; selected into no DC.
class DibSection {
public:
    DibSection(int width, int height, uint32_t fill = WHITE);
    ~DibSection();
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // After GdiFlush; device coordinates.
    uint32_t pixel(int x, int y) const;
    void fill(uint32_t colour);
    std::vector<uint32_t> pixels() const;

private:
    int width_, height_;
    HBITMAP bitmap_;
    uint32_t* bits_;
};

// A DIB section selected into a memory DC of its own.
class DibSurface {
public:
    DibSurface(int width, int height, uint32_t fill = WHITE);
    ~DibSurface();
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return section_.width(); }
    int height() const { return section_.height(); }
    uint32_t pixel(int x, int y) const { return section_.pixel(x, y); }
    void fill(uint32_t colour) { section_.fill(colour); }
    std::vector<uint32_t> pixels() const { return section_.pixels(); }

private:
    DibSection section_;
    HDC dc_;
    HGDIOBJ previous_;
};

// The expected image.
class ReferenceImage {
public:
    ReferenceImage(int width, int height, uint32_t fill = WHITE);
    // Fills [left, right) x [top, bottom), clipped to the image.
    void fill_rect(int left, int top, int right, int bottom, uint32_t colour);
    void set(int x, int y, uint32_t colour);
    // A one-pixel line from (x0, y0) to (x1, y1), both ends included:
    // horizontal, vertical or at 45 degrees.
    void line(int x0, int y0, int x1, int y1, uint32_t colour);
    uint32_t at(int x, int y) const { return pixels_[y * width_ + x]; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

// Empty when they agree; else the first differing pixels, at most ten.
std::string image_difference(const DibSurface& drawn, const ReferenceImage& expected);
// The same against what the same GDI calls drew on another surface.
std::string image_difference(const DibSurface& drawn, const DibSurface& expected);
std::string image_difference(const DibSection& drawn, const ReferenceImage& expected);

}  // namespace tolvar::test
