#include "tests/support/ui/effects_fixture.h"

#include "core/seams.h"
#include "core/symbols.h"
#include "graphics/offscreen_world.h"
#include "tests/support/forms.h"

namespace tolvar::test {

uint32_t TickClock::ticks = 0;
uint32_t TickClock::per_read = 1;

uint32_t TickClock::read() {
    ticks += per_read;
    return (ticks * 50 + 2) / 3;
}

ScreenModel::ScreenModel() : pixels_(SCREEN_WIDTH * SCREEN_HEIGHT, OLD) {}

void ScreenModel::copy(const RECT& source, const RECT& destination) {
    for (int y = destination.top; y < destination.bottom; ++y) {
        for (int x = destination.left; x < destination.right; ++x) {
            if (x >= 0 && y >= 0 && x < SCREEN_WIDTH && y < SCREEN_HEIGHT) {
                set(x, y, new_pixel(source.left + x - destination.left, source.top + y - destination.top));
            }
        }
    }
}

void ScreenModel::scroll(const RECT& r, int dx, int dy) {
    std::vector<uint32_t> before = pixels_;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            int sx = x - dx, sy = y - dy;
            if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) set(x, y, before[sy * SCREEN_WIDTH + sx]);
        }
    }
}

ReferenceImage ScreenModel::image() const {
    ReferenceImage image(SCREEN_WIDTH, SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) image.set(x, y, at(x, y));
    }
    return image;
}

void EffectsTest::SetUp() {
    WindowTreeTest::SetUp();
    make_tree();
    set_symbol_global_value(sym("s"), system->language_object);
    set_symbol_global_value(sym("v"), view->language_object);
    offscreen = offscreen_construct(system->bounds, 0, system, 1, nil);
    std::vector<uint32_t> picture(SCREEN_WIDTH * SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) picture[y * SCREEN_WIDTH + x] = new_pixel(x, y);
    }
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), SCREEN_WIDTH, -SCREEN_HEIGHT, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBitsToDevice(offscreen->own_dc, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, 0, SCREEN_HEIGHT, picture.data(), &info,
                      DIB_RGB_COLORS);
    system->offscreen_owner = view->offscreen_owner = system;
    system->own_offscreen = system->last_offscreen = system->drawing_offscreen = offscreen;
    view->last_offscreen = view->drawing_offscreen = offscreen;
    show_old();
    TickClock::ticks = 0;
    TickClock::per_read = 1;
}

void EffectsTest::TearDown() {
    // The offscreen is the test's, not the windows'.
    for (WindowObject* w : {system, view}) w->own_offscreen = w->last_offscreen = w->drawing_offscreen = nullptr;
    delete_offscreen(offscreen);
    WindowTreeTest::TearDown();
}

static void fill(HDC dc, RECT r, uint32_t rgb) {
    HBRUSH b = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 255, rgb & 255));
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void EffectsTest::show_old() { fill_screen(system->bounds, OLD); }

void EffectsTest::fill_offscreen(RECT r, uint32_t colour) { fill(offscreen->own_dc, r, colour); }

void EffectsTest::fill_screen(RECT r, uint32_t colour) {
    HDC dc = GetDC(system->hwnd);
    fill(dc, r, colour);
    ReleaseDC(system->hwnd, dc);
}

void EffectsTest::capture(DibSurface& into) {
    HDC screen = GetDC(system->hwnd);
    BitBlt(into.dc(), 0, 0, into.width(), into.height(), screen, 0, 0, SRCCOPY);
    ReleaseDC(system->hwnd, screen);
    GdiFlush();
}

std::string EffectsTest::screen_difference(const ScreenModel& model) {
    DibSurface screen(SCREEN_WIDTH, SCREEN_HEIGHT);
    capture(screen);
    return image_difference(screen, model.image());
}

}  // namespace tolvar::test
