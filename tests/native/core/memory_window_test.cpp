// The memory window's bar as it is laid out and repainted, through a
// recording stand-in for the window and its port: the whole bar tiles the
// window's width, each zone in its colour with the upper half of its free
// part in the free colour; a repaint with the zones in place paints only
// strips 4 pixels high where a used part changed; find-zone answers by the
// painted ends.
#include <array>
#include <vector>

#include "core/registration.h"
#include "core/seams.h"
#include "core/zone_report.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr int32_t WIDTH = 4000;
constexpr uint16_t FREE[3] = {1000, 2000, 3000};
constexpr uint16_t CELL_COLOUR[3] = {23297, 42099, 50000};

struct Fill {
    int32_t left, top, right, bottom;
    std::array<uint16_t, 3> rgb;
};

struct Recorder {
    bool window = true;
    int32_t width = WIDTH;
    int begins = 0, ends = 0;
    std::array<uint16_t, 3> final_colour{};
    std::vector<Fill> fills;
};
Recorder recorder;

void check_window(uint32_t object) {
    if (!recorder.window) raise_error(ERR_TYPE, object);
}
int32_t begin_bar(uint32_t) {
    ++recorder.begins;
    return recorder.width;
}
void strip(int32_t l, int32_t t, int32_t r, int32_t b, const uint16_t* rgb) {
    recorder.fills.push_back({l, t, r, b, {rgb[0], rgb[1], rgb[2]}});
}
void end_bar(const uint16_t* rgb) {
    ++recorder.ends;
    recorder.final_colour = {rgb[0], rgb[1], rgb[2]};
}

bool same(const std::array<uint16_t, 3>& a, const uint16_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The colour of every pixel of the bar's 8 rows after the fills, 0 where
// nothing was painted, 1 for the free colour, 2 + zone for a zone colour.
using Pixels = std::vector<std::array<int, 8>>;

}  // namespace

static Value test_cons(Value a, Value b) { return cons(a, b); }

class MemoryWindow : public BootedTest {
protected:
    void SetUp() override {
        BootedTest::SetUp();
        register_subr2("cons", test_cons);
        recorder = Recorder{};
        eval_text("(setup-memory-window '(1 2 3) '(1000 2000 3000) 99)");
    }

    seam::SeamGuard<void (*)(uint32_t)> check_{seam::check_memory_window, check_window};
    seam::SeamGuard<int32_t (*)(uint32_t)> begin_{seam::begin_memory_bar, begin_bar};
    seam::SeamGuard<void (*)(int32_t, int32_t, int32_t, int32_t, const uint16_t*)> strip_{seam::paint_memory_strip, strip};
    seam::SeamGuard<void (*)(const uint16_t*)> end_{seam::end_memory_bar, end_bar};
};

static int32_t zone_at(int32_t x) { return fixnum_payload(eval_text(("(find-zone '(3 . " + std::to_string(x) + "))").c_str())); }

TEST_F(MemoryWindow, TheWholeBarThenOnlyTheChangedStrips) {
    eval_text("(paint-memory)");
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_TRUE(same(recorder.final_colour, FREE)) << "the port is left in the free colour";
    ASSERT_EQ(recorder.fills.size(), 3u * ZONE_COUNT);

    // Zone by zone, left to right: used part, then the free part's halves.
    Pixels pixels(WIDTH, std::array<int, 8>{});
    int32_t x = 0;
    std::vector<int32_t> ends;
    for (int zone = 0; zone < ZONE_COUNT; ++zone) {
        const Fill* f = &recorder.fills[3 * zone];
        EXPECT_EQ(f[0].left, x) << zone;
        EXPECT_EQ(f[0].right, f[1].left);
        EXPECT_EQ(f[1].right, f[2].right);
        EXPECT_TRUE(same(f[1].rgb, FREE));
        EXPECT_EQ(f[0].rgb, f[2].rgb);
        for (int k = 0; k < 3; ++k) {
            for (int32_t px = f[k].left; px < f[k].right && px < WIDTH; ++px) {
                for (int32_t row = f[k].top; row < f[k].bottom; ++row) pixels[px][row] = k == 1 ? 1 : 2 + zone;
            }
        }
        EXPECT_EQ(f[0].top, 0);
        EXPECT_EQ(f[0].bottom, 8);
        EXPECT_EQ(f[1].top, 0);
        EXPECT_EQ(f[1].bottom, 4);
        EXPECT_EQ(f[2].top, 4);
        EXPECT_EQ(f[2].bottom, 8);
        x = f[2].right;
        ends.push_back(x);
    }
    EXPECT_GE(x, WIDTH - 1);
    EXPECT_TRUE(same(recorder.fills[9].rgb, CELL_COLOUR));
    for (int32_t px = 0; px < WIDTH - 1; ++px) {
        for (int row = 0; row < 8; ++row) ASSERT_NE(pixels[px][row], 0) << px << "," << row << ": the bar has a hole";
    }

    // find-zone by the painted ends.
    EXPECT_EQ(zone_at(-1), 6);
    EXPECT_EQ(zone_at(0), 0);
    int32_t start = 0;
    for (int zone = 0; zone < ZONE_COUNT - 1; ++zone) {
        if (ends[zone] > start) {
            EXPECT_EQ(zone_at(start), zone);
            EXPECT_EQ(zone_at(ends[zone] - 1), zone);
        }
        start = ends[zone];
    }
    EXPECT_EQ(zone_at(ends[5]), 6);
    EXPECT_EQ(zone_at(WIDTH + 10), 6);

    // Some 3,000 cells more in use: the cells' strip alone, 4 pixels high,
    // in their colour from the old end of their used part on.
    int32_t old_used_end = recorder.fills[9].right;
    recorder.fills.clear();
    eval_text("(define junk nil)");
    eval_text("(repeat 3000 (set! junk (cons 1 junk)))");
    eval_text("(update-memory)");
    bool cells_painted = false;
    int32_t grown_used_end = 0;
    for (const Fill& f : recorder.fills) {
        EXPECT_EQ(f.top, 0);
        EXPECT_EQ(f.bottom, 4);
        if (same(f.rgb, CELL_COLOUR)) {
            cells_painted = true;
            grown_used_end = f.right;
            EXPECT_EQ(f.left, old_used_end);
            EXPECT_GT(f.right, f.left + 5);
        }
    }
    EXPECT_TRUE(cells_painted);

    // Cells freed again: the end of their strip back in the free colour.
    eval_text("(set! junk nil)");
    eval_text("(recycle 0)");
    recorder.fills.clear();
    eval_text("(update-memory)");
    bool freed = false;
    for (const Fill& f : recorder.fills) {
        EXPECT_EQ(f.bottom, 4);
        if (same(f.rgb, FREE) && f.right == grown_used_end && f.left < f.right) freed = true;
    }
    EXPECT_TRUE(freed);
}

TEST_F(MemoryWindow, NothingWithoutAVisibleWindow) {
    recorder.width = -1;
    eval_text("(paint-memory)");
    eval_text("(update-memory)");
    EXPECT_TRUE(recorder.fills.empty());
    EXPECT_EQ(recorder.ends, 0);
    recorder.window = false;
    expect_error(ERR_TYPE, [] { eval_text("(setup-memory-window '(1 2 3) '(4 5 6) 0)"); });
}
