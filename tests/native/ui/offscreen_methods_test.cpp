// The offscreen methods of windows through the language: drawing an
// offscreen value, the line art and the row masks on 8-bit drawing
// offscreens, what they refuse; and a view rendered into an offscreen.
#include <cstring>
#include <string>

#include "core/handles.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/offscreen_world.h"
#include "system/resource_manager.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/graphics/offscreen_resources.h"
#include "tests/support/ui/window_tree_fixture.h"
#include "ui/window/view_offscreens.h"
#include "ui/window/window_port.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr int16_t GRAYS = 128;

class OffscreenMethods : public WindowTreeTest {
protected:
    void SetUp() override {
        WindowTreeTest::SetUp();
        open_test_resources(dir, {{"clut", GRAYS, "", 0, clut_resource(gray_ramp())},
                                  {"PICT", 128, "", 0, picture_frame_resource(0, 0, 10, 20)}});
        make_tree();
        set_symbol_global_value(sym("s"), system->language_object);
        set_symbol_global_value(sym("v"), view->language_object);
    }
    void TearDown() override {
        // The offscreens are the test's, not the windows'.
        for (WindowObject* w : {system, view}) w->drawing_offscreen = nullptr;
        for (OffscreenWorld* o : made) delete_offscreen(o);
        close_all_res_files();
        WindowTreeTest::TearDown();
    }
    // A gray 8-bit offscreen of the size, every byte the value.
    OffscreenWorld* grays(int width, int height, uint8_t value) {
        OffscreenWorld* o = offscreen_construct(RECT{0, 0, width, height}, 8, nullptr, 1, make_fixnum(GRAYS));
        made.push_back(o);
        GdiFlush();
        std::memset(o->bits, value, size_t(dib_row_bytes_of_offscreen(o)) * (height + 1));
        return o;
    }
    static uint8_t& byte_at(OffscreenWorld* o, int x, int y) {
        GdiFlush();
        return static_cast<uint8_t*>(o->bits)[y * dib_row_bytes_of_offscreen(o) + x];
    }
    // The rows of the row mask held by the global m.
    static std::pair<int16_t, int16_t> mask_row(int i) {
        const uint8_t* p = cell_data_pointer<uint8_t>(symbol_global_value(sym("m")));
        int16_t left, right;
        std::memcpy(&left, p + 4 * i, 2);
        std::memcpy(&right, p + 4 * i + 2, 2);
        return {left, right};
    }
    static void set_mask_row(int i, int16_t left, int16_t right) {
        uint8_t* p = cell_data_pointer<uint8_t>(symbol_global_value(sym("m")));
        std::memcpy(p + 4 * i, &left, 2);
        std::memcpy(p + 4 * i + 2, &right, 2);
    }

    ScratchDir dir;
    std::vector<OffscreenWorld*> made;
};

// The thresholds of the first and last rows of the line art's table.
constexpr uint8_t FIRST_ROW[16] = {60, 142, 99, 169, 77, 157, 122, 188, 62, 131, 105, 186, 84, 161, 116, 196};
constexpr uint8_t LAST_ROW[16] = {197, 98, 143, 76, 168, 123, 156, 63, 186, 107, 129, 83, 185, 117, 160, 61};

}  // namespace

TEST_F(OffscreenMethods, LineArtThresholdsTheBytesOfTheRectOnly) {
    OffscreenWorld* o = grays(200, 150, 128);
    system->drawing_offscreen = o;
    eval_text("(send s apply-line-art '(16 0 48 32))");
    std::string wrong;
    for (int x = 0; x < 64; ++x) {
        int column = x & 15;
        uint8_t first = x >= 16 && x < 48 ? (128 < FIRST_ROW[column] ? 0 : 255) : 128;
        uint8_t last = x >= 16 && x < 48 ? (128 < LAST_ROW[column] ? 0 : 255) : 128;
        if (byte_at(o, x, 16) != first) wrong += "row 16, " + std::to_string(x) + " ";
        if (byte_at(o, x, 31) != last) wrong += "row 31, " + std::to_string(x) + " ";
        if (byte_at(o, x, 32) != 128) wrong += "row 32, " + std::to_string(x) + " ";
    }
    EXPECT_EQ(wrong, "");
    // A window larger than its drawing offscreen reaches only the pixels.
    OffscreenWorld* small = grays(20, 10, 128);
    view->drawing_offscreen = small;
    eval_text("(send v apply-line-art '(-5 -5 100 100))");
    EXPECT_EQ(byte_at(small, 0, 0), 255);
    EXPECT_EQ(byte_at(small, 1, 0), 0);
    EXPECT_NE(byte_at(small, 19, 9), 128);
    EXPECT_EQ(byte_at(small, 5, 10), 128);  // the row below the rect's
}

TEST_F(OffscreenMethods, RowMasksGrowByTheViewsDarkBytesAndCutTheOwnersImage) {
    eval_text("(set! m (new-ptr 600))");  // 150 rows
    eval_text("(send s init-mask m)");
    EXPECT_EQ(mask_row(0), (std::pair<int16_t, int16_t>{10000, 0}));
    EXPECT_EQ(mask_row(149), (std::pair<int16_t, int16_t>{10000, 0}));
    // The view lies at (40, 20) in the system window; white throughout
    // leaves every row empty.
    OffscreenWorld* image = grays(100, 100, 255);
    view->drawing_offscreen = image;
    eval_text("(send s compute-mask m v)");
    for (int i : {0, 20, 60, 149}) EXPECT_EQ(mask_row(i), (std::pair<int16_t, int16_t>{10000, 0})) << i;
    // 230 is white enough, 229 is not.
    for (int x = 30; x < 50; ++x) byte_at(image, x, 10) = 229;
    byte_at(image, 29, 10) = 230;
    byte_at(image, 60, 11) = 0;
    eval_text("(send s compute-mask m v)");
    EXPECT_EQ(mask_row(30), (std::pair<int16_t, int16_t>{70, 89}));
    EXPECT_EQ(mask_row(31), (std::pair<int16_t, int16_t>{100, 100}));
    // Computing again widens what is there; a white line changes nothing.
    byte_at(image, 10, 10) = 0;
    set_mask_row(32, 5, 9);
    eval_text("(send s compute-mask m v)");
    EXPECT_EQ(mask_row(30), (std::pair<int16_t, int16_t>{50, 89}));
    EXPECT_EQ(mask_row(32), (std::pair<int16_t, int16_t>{5, 9}));
    // Cutting the owner's image: outside each row's extent bytes go white.
    OffscreenWorld* owner_image = grays(200, 150, 100);
    system->drawing_offscreen = owner_image;
    view->offscreen_owner = system;
    eval_text("(send v apply-mask m '(0 28 200 34))");
    std::string wrong;
    for (int y = 27; y < 35; ++y) {
        for (int x = 0; x < 200; ++x) {
            bool kept = y < 28 || y >= 34 || (y == 30 && x >= 50 && x <= 89) || (y == 31 && x == 100) ||
                        (y == 32 && x >= 5 && x <= 9);
            if (byte_at(owner_image, x, y) != (kept ? 100 : 255)) {
                wrong += std::to_string(x) + "," + std::to_string(y) + " ";
            }
        }
    }
    EXPECT_EQ(wrong.substr(0, 200), "");
}

TEST_F(OffscreenMethods, RowMasksMustBeLiveFixedBlocks) {
    Value plain = eval_text("(set! p (null-ptr))");
    expect_error(2, plain, [] { eval_text("(send s init-mask p)"); });
    Value disposed = eval_text("(set! d (new-ptr 40))");
    eval_text("(dispose-ptr d)");
    expect_error(2, disposed, [] { eval_text("(send s init-mask d)"); });
    expect_error(2, make_fixnum(5), [] { eval_text("(send s apply-mask 5 '(0 0 1 1))"); });
    eval_text("(set! m (new-ptr 40))");
    expect_error(2, make_fixnum(7), [] { eval_text("(send s compute-mask m 7)"); });
}

TEST_F(OffscreenMethods, OffscreenValuesAreDrawnAtTheViewsBoundsUntilDisposedOf) {
    Value offscreen = eval_text("(set! o (picture->offscreen 128))");
    ASSERT_EQ(tag_of(offscreen), T_POINTER);
    EXPECT_EQ(pointer_kind(offscreen), uint32_t(PK_OFFSCREEN));
    auto* o = cell_data_pointer<OffscreenWorld>(offscreen);
    EXPECT_EQ(o->bounds.right, 20);
    EXPECT_EQ(o->bounds.bottom, 10);
    // A black square in the offscreen, drawn stretched to the view.
    RECT square{0, 0, 10, 5};
    FillRect(o->own_dc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    eval_text("(send v with-drawing (lambda () (send v draw-offscreen o)))");
    EXPECT_EQ(screen_pixel(system->hwnd, 40 + 49, 20 + 49), BLACK);
    EXPECT_EQ(screen_pixel(system->hwnd, 40 + 50, 20 + 50), WHITE);
    eval_text("(dispose-offscreen o)");
    EXPECT_EQ(cell_data_word(offscreen), 0u);
    eval_text("(dispose-offscreen o)");
    HDC screen = GetDC(system->hwnd);
    FillRect(screen, &square, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    ReleaseDC(system->hwnd, screen);
    eval_text("(send s with-drawing (lambda () (send s draw-offscreen o)))");
    EXPECT_EQ(screen_pixel(system->hwnd, 5, 2), 0x808080u);
    // Nothing else is taken for an offscreen.
    Value block = eval_text("(set! b (new-ptr 8))");
    expect_error(2, block, [] { eval_text("(send s draw-offscreen b)"); });
    expect_error(2, block, [] { eval_text("(dispose-offscreen b)"); });
    expect_error(2, nil, [] { eval_text("(dispose-offscreen nil)"); });
    expect_error(60, nil, [] { eval_text("(picture->offscreen 5)"); });
}

TEST_F(OffscreenMethods, RenderingAViewLeavesThePortAndItsOriginOffset) {
    view->origin_offset = POINT{3, 4};
    WindowFocus focus(system);
    PortRecord before = current_port;
    OffscreenWorld* o = render_view_to_offscreen(RECT{10, 20, 60, 45}, 0, view);
    made.push_back(o);
    EXPECT_EQ(o->bounds.left, 0);
    EXPECT_EQ(o->bounds.right, 50);
    EXPECT_EQ(o->bounds.bottom, 25);
    EXPECT_EQ(view->origin_offset.x, 3);
    EXPECT_EQ(view->origin_offset.y, 4);
    EXPECT_EQ(current_port.port_object, before.port_object);
    EXPECT_EQ(current_port.drawable, before.drawable);
    EXPECT_EQ(current_port.dc, before.dc);
    EXPECT_EQ(current_port.origin_h, before.origin_h);
    EXPECT_EQ(current_port.origin_v, before.origin_v);
    EXPECT_EQ(current_port.owns_dc, before.owns_dc);
    EXPECT_EQ(WindowFromDC(current_port.dc), system->hwnd);
}

TEST_F(OffscreenMethods, ATransferModeInvalidatesTheView) {
    validate_all(system->hwnd);
    set_view_transfer_mode(view, SRCPAINT);
    EXPECT_EQ(view->transfer_mode, uint32_t(SRCPAINT));
    RECT u = update_rect(system->hwnd);
    EXPECT_EQ(u.left, 40);
    EXPECT_EQ(u.top, 20);
    EXPECT_EQ(u.right, 140);
    EXPECT_EQ(u.bottom, 120);
}
