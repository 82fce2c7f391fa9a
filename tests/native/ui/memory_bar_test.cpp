// The memory window painted into a real window and read back as pixels:
// the whole bar after paint-memory, against the bar computed here from the
// zones' reports; after update-memory only the strip whose used part
// changed; find-zone at the painted zones; nothing for a hidden window, and
// error 2 for an object with no open window.
#include <windows.h>

#include <cmath>
#include <vector>

#include "core/current_object.h"
#include "core/seams.h"
#include "core/zone_report.h"
#include "graphics/current_port.h"
#include "tests/support/forms.h"
#include "tests/support/ui/window_tree_fixture.h"
#include "ui/window/memory_bar.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr int WIDTH = 600;
constexpr uint32_t FREE = 0xFFFF00;  // (65535 65535 0)
constexpr uint32_t MARK = 0x000000;
// The zones' colours as the screen shows them: the high byte of each
// channel.
constexpr uint32_t ZONE[ZONE_COUNT] = {0x5BC35C, 0x5BC39F, 0x975BC3, 0x5BA4C3, 0x5B61C3, 0xC35BAC, 0xC35B69};

std::vector<double> numbers(Value list) {
    std::vector<double> n;
    for (; is_pair(list); list = cdr(list)) n.push_back(fixnum_payload(car(list)));
    return n;
}

// The bar as it should be: each zone's start, used end and end.
struct Bar {
    int32_t start[ZONE_COUNT], used_end[ZONE_COUNT], end[ZONE_COUNT];
};

Bar expected_bar(int32_t width) {
    std::vector<double> size = numbers(eval_text("(space-subr)")), free = numbers(eval_text("(free-space-subr)"));
    std::vector<double> unit = numbers(eval_text("(space-size-subr)"));
    double total = 0;
    for (int i = 0; i < ZONE_COUNT; ++i) total += size[i] * unit[i];
    Bar bar{};
    double scale = width / total, at = 0;
    for (int i = 0; i < ZONE_COUNT; ++i) {
        bar.start[i] = static_cast<int32_t>(std::floor(at));
        bar.used_end[i] = static_cast<int32_t>(std::floor(at + std::ceil((size[i] - free[i]) * unit[i] * scale)));
        at += size[i] * unit[i] * scale;
        bar.end[i] = static_cast<int32_t>(std::floor(at));
    }
    return bar;
}

}  // namespace

class MemoryBar : public WindowTreeTest {
protected:
    void SetUp() override {
        WindowTreeTest::SetUp();
        make_root();
        make_blotter();
        system = make_system_window(0, 0, WIDTH, 20);
        set_symbol_global_value(sym("w"), system->language_object);
        set_current_object(system->language_object);
        eval_text("(setup-memory-window '(0 0 0) '(65535 65535 0) 12)");
        set_current_object(no_current_object);
    }
    uint32_t at(int x, int y) { return screen_pixel(system->hwnd, x, y); }
    void mark_bar() {
        HDC dc = GetDC(system->hwnd);
        RECT r{0, 0, WIDTH, 8};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(system->hwnd, dc);
    }
    // The zone of each pixel of the bar, its upper and lower half.
    static int zone_at(const Bar& bar, int x) {
        for (int i = 0; i < ZONE_COUNT; ++i) {
            if (x < bar.end[i]) return i;
        }
        return ZONE_COUNT - 1;
    }
    static bool near_an_edge(const Bar& bar, int x) {
        for (int i = 0; i < ZONE_COUNT; ++i) {
            for (int32_t e : {bar.used_end[i], bar.end[i]}) {
                if (x >= e - 1 && x <= e) return true;
            }
        }
        return false;
    }

    seam::SeamGuard<void (*)(uint32_t)> check_{seam::check_memory_window, check_memory_window};
    seam::SeamGuard<int32_t (*)(uint32_t)> begin_{seam::begin_memory_bar, begin_memory_bar};
    seam::SeamGuard<void (*)(int32_t, int32_t, int32_t, int32_t, const uint16_t*)> strip_{seam::paint_memory_strip,
                                                                                           paint_memory_strip};
    seam::SeamGuard<void (*)(const uint16_t*)> end_{seam::end_memory_bar, end_memory_bar};
};

TEST_F(MemoryBar, TheWholeBarThenTheChangedStrip) {
    mark_bar();
    eval_text("(paint-memory)");
    Bar bar = expected_bar(WIDTH);
    int checked = 0;
    for (int x = 0; x < WIDTH - 1; ++x) {
        if (near_an_edge(bar, x)) continue;
        int zone = zone_at(bar, x);
        bool used = x < bar.used_end[zone];
        EXPECT_EQ(at(x, 1), used ? ZONE[zone] : FREE) << "x " << x;
        EXPECT_EQ(at(x, 6), ZONE[zone]) << "x " << x;
        ++checked;
    }
    EXPECT_GT(checked, WIDTH / 2);
    EXPECT_EQ(at(10, 9), 0xFFFFFFu) << "the bar is 8 pixels high";
    EXPECT_EQ(current_port.dc, nullptr) << "the port is put back";

    for (int zone = 0; zone < ZONE_COUNT - 1; ++zone) {
        if (bar.end[zone] - bar.start[zone] < 3) continue;
        int middle = (bar.start[zone] + bar.end[zone]) / 2;
        Value found = eval_text(("(find-zone '(4 . " + std::to_string(middle) + "))").c_str());
        EXPECT_EQ(found, make_fixnum(zone)) << middle;
    }

    // 8,000 cells more in use: only the cells' strip is painted again, in
    // the upper half of the bar.
    mark_bar();
    eval_text("(define junk nil)");
    eval_text("(repeat 8000 (set! junk (cons 1 junk)))");
    eval_text("(update-memory)");
    Bar grown = expected_bar(WIDTH);
    const int cells = 3;
    ASSERT_GT(grown.used_end[cells], bar.used_end[cells] + 2);
    for (int x = bar.used_end[cells] + 1; x < grown.used_end[cells] - 1; ++x) {
        EXPECT_EQ(at(x, 1), ZONE[cells]) << "x " << x;
        EXPECT_EQ(at(x, 6), MARK) << "x " << x;
    }
    for (int x : {bar.start[cells] + 1, bar.used_end[cells] - 2, grown.used_end[cells] + 2, bar.start[4] + 3}) {
        EXPECT_EQ(at(x, 1), MARK) << "x " << x << " is left as it was";
    }
}

TEST_F(MemoryBar, NothingForAHiddenWindowAndNoWindowNoSetUp) {
    mark_bar();
    system->visible = 0;
    eval_text("(paint-memory)");
    EXPECT_EQ(at(5, 1), MARK);
    EXPECT_EQ(current_port.dc, nullptr);
    system->visible = 1;

    Value unopened = eval_text("(make-instance obj-window)");
    set_current_object(unopened);
    expect_error(ERR_TYPE, unopened, [] { eval_text("(setup-memory-window '(0 0 0) '(1 1 1) 0)"); });
    set_current_object(no_current_object);
    expect_error(ERR_TYPE, [] { eval_text("(setup-memory-window '(0 0 0) '(1 1 1) 0)"); });
    // The window set up before stays the memory window.
    eval_text("(paint-memory)");
    EXPECT_NE(at(5, 6), MARK);
}
