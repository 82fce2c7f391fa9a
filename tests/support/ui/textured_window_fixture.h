// A shown system window whose picture tells every pixel's place, for the
// tests that carry pictures over it (drags, animations): the tree of
// PaintingTest with s (200 x 100) painting the texture, the global s its
// language object, and a model of what s should show.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "tests/support/ui/painting_fixture.h"

namespace tolvar::test {

constexpr int TEXTURED_WIDTH = 200, TEXTURED_HEIGHT = 100;

inline uint32_t texture(int x, int y) { return rgb_pixel(uint8_t(x), uint8_t(y * 2), 200); }

inline RECT moved(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
// (left top right bottom)
std::string rect_text(const RECT& r);
// A pixel of a DC, as 0xRRGGBB.
uint32_t pixel_of(HDC dc, int x, int y);

// What s should show: the texture, changed by the model's drawings.
class TexturedScreen {
public:
    TexturedScreen();
    // The picture taken from the texture at from, shown at to.
    void picture(const RECT& from, const RECT& to);
    // The outline of a drag: the band 3 pixels wide inside r, mixed with
    // the gray brush (not exclusive-or).
    void outline(const RECT& r);
    void fill(const RECT& r, uint32_t colour) { image_.fill_rect(r.left, r.top, r.right, r.bottom, colour); }
    const ReferenceImage& image() const { return image_; }

private:
    ReferenceImage image_;
};

class TexturedWindowTest : public PaintingTest {
protected:
    // paint-action paints the texture in s; (paint-texture) draws it on
    // the current port.
    void SetUp() override;

    // s's screen against the model: empty when they agree.
    std::string difference(const TexturedScreen& expected);
    // A rect of s's screen filled.
    void paint_screen(const RECT& r, uint32_t colour);
};

}  // namespace tolvar::test
