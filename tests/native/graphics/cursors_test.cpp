// Cursors by number: custom cursors made of 'CURS' resources, their planes
// read back with GetIconInfo against the Macintosh truth table; the cache
// of one cursor and when it is destroyed; the arrow when there is no
// usable resource; other cursor sizes; the show count; set-cursor through
// symbolic-cursor; and the one restoring message a busy stretch posts.
#include <windows.h>

#include <vector>

#include "core/eval.h"
#include "core/symbols.h"
#include "graphics/cursors.h"
#include "graphics/private_messages.h"
#include "graphics/seams.h"
#include "system/resource_manager.h"
#include "tests/support/forms.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr int16_t CURS_PATTERN = 128, CURS_BLANK = 129, CURS_OTHER = 130, CURS_SHORT = 131, CURS_MISSING = 132;

// 16 rows of image data and 16 of mask (big-endian words), then v and h.
Bytes curs(const uint16_t data[16], const uint16_t mask[16], int16_t v, int16_t h, size_t length = 68) {
    Bytes b;
    auto word = [&](uint16_t w) {
        b.push_back(uint8_t(w >> 8));
        b.push_back(uint8_t(w));
    };
    for (int i = 0; i < 16; ++i) word(data[i]);
    for (int i = 0; i < 16; ++i) word(mask[i]);
    word(uint16_t(v));
    word(uint16_t(h));
    b.resize(length);
    return b;
}

uint16_t pattern_data[16], pattern_mask[16];
const uint16_t zero[16] = {};

bool bit(const uint16_t rows[16], int x, int y) { return (rows[y] >> (15 - x)) & 1; }

// The AND and XOR bits of a cursor pixel for its mask and data bits, as the
// Macintosh draws: black, white, transparent, inverted.
struct Planes {
    bool and_bit, xor_bit;
};
Planes truth(bool mask, bool data) {
    if (mask && data) return {false, false};  // black
    if (mask) return {false, true};           // white
    if (data) return {true, true};            // the screen inverted
    return {true, false};                     // transparent
}

// The cursor's planes as GetIconInfo gives them: a monochrome bitmap twice
// the cursor's height, the AND plane above the XOR plane.
struct CursorImage {
    bool ok = false;
    int width = 0, height = 0;
    POINT hot{0, 0};
    std::vector<uint8_t> bits;
    int stride = 0;
    bool at(int x, int y) const { return (bits[y * stride + x / 8] >> (7 - x % 8)) & 1; }
    Planes pixel(int x, int y) const { return {at(x, y), at(x, y + height)}; }
};

CursorImage read_cursor(HCURSOR cursor) {
    CursorImage image;
    ICONINFO info{};
    if (!GetIconInfo(cursor, &info)) return image;
    BITMAP bm{};
    GetObjectA(info.hbmMask, sizeof bm, &bm);
    image.ok = info.hbmColor == nullptr && !info.fIcon;
    image.width = bm.bmWidth;
    image.height = bm.bmHeight / 2;
    image.hot = {static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
    image.stride = bm.bmWidthBytes;
    image.bits.resize(image.stride * bm.bmHeight);
    GetBitmapBits(info.hbmMask, static_cast<LONG>(image.bits.size()), image.bits.data());
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return image;
}

bool alive(HCURSOR cursor) {
    ICONINFO info{};
    if (!GetIconInfo(cursor, &info)) return false;
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
}

int show_count() {
    int count = ShowCursor(TRUE);
    ShowCursor(FALSE);
    return count - 1;
}

SIZE cursor_size = {32, 32};
SIZE chosen_size() { return cursor_size; }

class Cursors : public BootedTest {
protected:
    void SetUp() override {
        BootedTest::SetUp();
        for (int y = 0; y < 16; ++y) {
            pattern_data[y] = uint16_t(0x9C5A * (y + 1) ^ (y << 9));
            pattern_mask[y] = uint16_t(0x6B1D * (y + 3) ^ (y << 4));
        }
        std::vector<TestResource> resources = {
            {"CURS", CURS_PATTERN, "", 0, curs(pattern_data, pattern_mask, 3, 5)},
            {"CURS", CURS_BLANK, "", 0, curs(zero, zero, 0, 0)},
            {"CURS", CURS_OTHER, "", 0, curs(pattern_mask, pattern_data, 8, 8)},
            {"CURS", CURS_SHORT, "", 0, curs(pattern_data, pattern_mask, 3, 5, 67)},
        };
        std::string path = dir.file("cursors.rsrc");
        write_whole_file(path, build_resource_file(resources));
        ASSERT_GT(OpenResFile(c_string_to_pascal(path.c_str())), 0);
        cursor_size = SIZE{32, 32};
    }
    void TearDown() override {
        show_arrow_cursor();
        close_all_res_files();
        BootedTest::TearDown();
    }
    HCURSOR arrow() const { return LoadCursorA(nullptr, IDC_ARROW); }

    ScratchDir dir;
    seam::SeamGuard<SIZE (*)()> size_guard{seam::cursor_size, chosen_size};
};

}  // namespace

TEST_F(Cursors, PlanesFollowTheTruthTable) {
    for (SIZE size : {SIZE{32, 32}, SIZE{16, 16}, SIZE{24, 20}, SIZE{48, 48}, SIZE{12, 10}}) {
        cursor_size = size;
        set_cursor_by_id(CURS_BLANK);  // so that the pattern is made again at this size
        set_cursor_by_id(CURS_PATTERN);
        CursorImage image = read_cursor(GetCursor());
        ASSERT_TRUE(image.ok);
        ASSERT_EQ(image.width, size.cx);
        ASSERT_EQ(image.height, size.cy);
        EXPECT_EQ(image.hot.x, 5);
        EXPECT_EQ(image.hot.y, 3);
        int wrong = 0;
        for (int y = 0; y < size.cy; ++y) {
            for (int x = 0; x < size.cx; ++x) {
                // The planes at the top left, the rest transparent.
                Planes want = x < 16 && y < 16 ? truth(bit(pattern_mask, x, y), bit(pattern_data, x, y))
                                               : Planes{true, false};
                Planes got = image.pixel(x, y);
                if (got.and_bit != want.and_bit || got.xor_bit != want.xor_bit) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << size.cx << " x " << size.cy;
    }
}

TEST_F(Cursors, AllZeroIsAnInvisibleCursor) {
    set_cursor_by_id(CURS_BLANK);
    CursorImage image = read_cursor(GetCursor());
    ASSERT_TRUE(image.ok);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Planes p = image.pixel(x, y);
            ASSERT_TRUE(p.and_bit && !p.xor_bit) << x << "," << y;
        }
    }
}

TEST_F(Cursors, OneCursorPerNumberDestroyedWhenReplaced) {
    set_cursor_by_id(CURS_PATTERN);
    HCURSOR first = GetCursor();
    ASSERT_NE(first, arrow());
    set_cursor_by_id(CURS_PATTERN);
    EXPECT_EQ(GetCursor(), first) << "made once";
    set_cursor_by_id(CURS_OTHER);
    HCURSOR second = GetCursor();
    EXPECT_NE(second, first);
    EXPECT_FALSE(alive(first)) << "destroyed once the other is shown";
    EXPECT_TRUE(alive(second));
    set_cursor_by_id(1);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    EXPECT_FALSE(alive(second)) << "a system cursor replaces the custom one";
}

TEST_F(Cursors, TheSystemCursors) {
    struct Case {
        int16_t number;
        LPCSTR name;
    } cases[] = {{0, IDC_ARROW},     {1, IDC_IBEAM},    {2, IDC_CROSS},      {4, IDC_WAIT},
                 {11, IDC_SIZEWE},   {12, IDC_SIZENS},  {13, IDC_SIZENWSE},  {14, IDC_SIZENESW}};
    for (const Case& c : cases) {
        set_cursor_by_id(c.number);
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.name)) << c.number;
    }
}

TEST_F(Cursors, TheArrowWithoutAUsableResource) {
    for (int16_t number : {CURS_MISSING, CURS_SHORT, int16_t(3), int16_t(-5)}) {
        set_cursor_by_id(CURS_PATTERN);
        HCURSOR custom = GetCursor();
        set_cursor_by_id(number);
        EXPECT_EQ(GetCursor(), arrow()) << number;
        EXPECT_FALSE(alive(custom)) << number;
    }
}

TEST_F(Cursors, ACursorOnTheScreenIsNeverDestroyed) {
    set_cursor_by_id(CURS_PATTERN);
    HCURSOR shown = GetCursor();
    cursor_size = SIZE{0, 0};  // nothing can be made
    set_cursor_by_id(CURS_OTHER);
    EXPECT_EQ(GetCursor(), shown);
    EXPECT_TRUE(alive(shown));
    cursor_size = SIZE{32, 32};
    set_cursor_by_id(CURS_PATTERN);
    EXPECT_EQ(GetCursor(), shown) << "still the cached one";
}

TEST_F(Cursors, ShowArrowAfterThreeHides) {
    show_arrow_cursor();
    ASSERT_EQ(show_count(), 0);
    for (int i = 0; i < 3; ++i) eval_text("(hide-cursor)");
    EXPECT_EQ(show_count(), -3);
    eval_text("(show-arrow)");
    EXPECT_EQ(show_count(), 0);
    eval_text("(show-cursor)");
    eval_text("(show-cursor)");
    eval_text("(show-arrow)");
    EXPECT_EQ(show_count(), 0);
    EXPECT_EQ(GetCursor(), arrow());
}

TEST_F(Cursors, SetCursorThroughSymbolicCursor) {
    EXPECT_EQ(symbol_global_value(sym("symbolic-cursor")), no_value);
    eval_text("(define (symbolic-cursor _name) (if (eq? _name 'pattern) 128 (if (eq? _name 'cross) 65538 _name)))");
    eval_text("(set-cursor 'pattern)");
    HCURSOR made = GetCursor();
    EXPECT_TRUE(read_cursor(made).ok);
    EXPECT_NE(made, arrow());
    eval_text("(set-cursor 'cross)");  // the low 16 bits: 2
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_CROSS));
    expect_error(2, sym("other"), [] { eval_text("(set-cursor 'other)"); });
}

TEST_F(Cursors, OneRestoringMessagePerBusyStretch) {
    HostWindow frame;
    HWND host = static_cast<HWND>(frame.handle());
    auto posted = [&] {
        int n = 0;
        MSG m;
        while (PeekMessageA(&m, host, WM_RESTORE_CURSOR, WM_RESTORE_CURSOR, PM_REMOVE)) ++n;
        return n;
    };
    posted();
    for (int i = 0; i < 3; ++i) eval_text("(show-watch)");
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    EXPECT_EQ(posted(), 1);
    eval_text("(show-watch)");
    EXPECT_EQ(posted(), 0) << "until the message is answered";
    end_watch_cursor();
    EXPECT_EQ(GetCursor(), arrow());
    eval_text("(show-watch)");
    EXPECT_EQ(posted(), 1);
    end_watch_cursor();
}
