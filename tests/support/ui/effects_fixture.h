// Effects over real windows: the tree of WindowTreeTest (the root, the
// blotter, the system window s of 200 x 150 and the view v of 100 x 100 at
// (40, 20) in it), s and every window in it drawing into an offscreen
// of s's bounds that holds the new picture, while the screen shows the old
// one, all green. Each pixel of the new picture tells its place: (x, y)
// has the colour (x, y, 128).
//
// The tick clock advances by itself: each reading by per_read ticks
// (ticks of 1/60 s, as milliseconds that make exactly those ticks).
//
// ScreenModel is what the screen should show, computed without GDI: the
// old picture, the parts of the new one copied onto it and the scrolls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "tests/support/graphics/dib_surface.h"
#include "tests/support/ui/window_tree_fixture.h"

namespace tolvar {
class OffscreenWorld;
}

namespace tolvar::test {

constexpr uint32_t OLD = 0x00FF00;
constexpr int SCREEN_WIDTH = 200, SCREEN_HEIGHT = 150;

inline uint32_t new_pixel(int x, int y) { return rgb_pixel(uint8_t(x), uint8_t(y), 128); }

struct TickClock {
    static uint32_t ticks;
    static uint32_t per_read;
    static uint32_t read();
};

class ScreenModel {
public:
    ScreenModel();
    // The new picture at source onto the screen at destination (same size).
    void copy(const RECT& source, const RECT& destination);
    void copy(const RECT& r) { copy(r, r); }
    // The pixels inside r moved by (dx, dy), clipped to r; what nothing
    // moves into stays.
    void scroll(const RECT& r, int dx, int dy);
    void set(int x, int y, uint32_t colour) { pixels_[y * SCREEN_WIDTH + x] = colour; }
    uint32_t at(int x, int y) const { return pixels_[y * SCREEN_WIDTH + x]; }
    ReferenceImage image() const;

private:
    std::vector<uint32_t> pixels_;
};

class EffectsTest : public WindowTreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen all old again.
    void show_old();
    // Fills a rect of the offscreen, or of the screen.
    void fill_offscreen(RECT r, uint32_t colour);
    void fill_screen(RECT r, uint32_t colour);
    // The system window's client area as its DC holds it.
    void capture(DibSurface& into);
    // The screen against the model: empty when they agree.
    std::string screen_difference(const ScreenModel& model);
    uint32_t at(int x, int y) { return screen_pixel(system->hwnd, x, y); }

    OffscreenWorld* offscreen = nullptr;
};

}  // namespace tolvar::test
