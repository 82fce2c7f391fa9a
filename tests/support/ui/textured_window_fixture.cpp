#include "tests/support/ui/textured_window_fixture.h"

#include <vector>

#include "core/registration.h"
#include "graphics/current_port.h"
#include "tests/support/forms.h"

namespace tolvar::test {

namespace {

constexpr int W = TEXTURED_WIDTH, H = TEXTURED_HEIGHT;

Value p_paint_texture() {
    std::vector<uint32_t> bits(W * H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) bits[y * W + x] = texture(x, y);
    }
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBitsToDevice(current_port.dc, 0, 0, W, H, 0, 0, 0, H, bits.data(), &info, DIB_RGB_COLORS);
    return no_value;
}

}  // namespace

std::string rect_text(const RECT& r) {
    return "(" + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom) + ")";
}

uint32_t pixel_of(HDC dc, int x, int y) {
    COLORREF c = GetPixel(dc, x, y);
    return rgb_pixel(GetRValue(c), GetGValue(c), GetBValue(c));
}

TexturedScreen::TexturedScreen() : image_(W, H) {
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) image_.set(x, y, texture(x, y));
    }
}

void TexturedScreen::picture(const RECT& from, const RECT& to) {
    for (int y = std::max<int>(to.top, 0); y < std::min<int>(to.bottom, H); ++y) {
        for (int x = std::max<int>(to.left, 0); x < std::min<int>(to.right, W); ++x) {
            image_.set(x, y, texture(from.left + x - to.left, from.top + y - to.top));
        }
    }
}

void TexturedScreen::outline(const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            bool band = x < r.left + 3 || x >= r.right - 3 || y < r.top + 3 || y >= r.bottom - 3;
            if (band) image_.set(x, y, ~(0x808080 ^ image_.at(x, y)) & 0xFFFFFF);
        }
    }
}

void TexturedWindowTest::SetUp() {
    PaintingTest::SetUp();
    register_subr0("paint-texture", p_paint_texture);
    open_shown_tree();
    eval_text("(set! paint-action (lambda (_n) (if (eq? _n 's) (paint-texture))))");
    eval_text("(define s (window-named 's test-kept-windows))");
    repaint(sys);
    events();
}

std::string TexturedWindowTest::difference(const TexturedScreen& expected) {
    DibSurface shown(W, H);
    capture(sys, shown);
    return image_difference(shown, expected.image());
}

void TexturedWindowTest::paint_screen(const RECT& r, uint32_t colour) {
    HDC dc = GetDC(sys->hwnd);
    HBRUSH b = CreateSolidBrush(RGB(colour >> 16, (colour >> 8) & 255, colour & 255));
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(sys->hwnd, dc);
}

}  // namespace tolvar::test
