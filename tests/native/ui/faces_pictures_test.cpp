// Faces pictures: 8-bit pixels packed into the faces format, checked with a
// reader of the format written here, and unpacked back, exactly or scaled;
// the string hidden in the pixels' lowest bits; and the methods and the
// primitive on a window's drawing offscreen.
#include <cstring>
#include <string>
#include <vector>

#include "core/eval.h"
#include "core/handles.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/offscreen_world.h"
#include "system/resource_manager.h"
#include "tests/support/damaged_bytes.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/offscreen_resources.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/window_tree_fixture.h"
#include "ui/controls/faces_pictures.h"
#include "ui/window/offscreen_methods.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint8_t GUARD = 0xA5;

// Pixels in plain memory with guard bytes around the rows: row_bytes
// apart, the width's first bytes of each row the pixels.
struct Pixels {
    Pixels(int width, int height, int row_bytes, uint8_t fill = 255)
        : memory(static_cast<size_t>(row_bytes) * height + 64, GUARD), view(nullptr) {
        view.bits = memory.data() + 32;
        view.width = width, view.height = height, view.row_bytes = row_bytes;
        for (int y = 0; y < height; ++y) std::memset(view.row(y), fill, width);
    }
    uint8_t& at(int x, int y) { return view.row(y)[x]; }
    // The bytes outside the rows' pixels are all still guards.
    bool guards_kept() const {
        for (size_t i = 0; i < memory.size(); ++i) {
            size_t offset = i - 32;
            bool pixel = i >= 32 && offset < size_t(view.row_bytes) * view.height &&
                         int(offset % view.row_bytes) < view.width;
            if (!pixel && memory[i] != GUARD) return false;
        }
        return true;
    }
    std::vector<uint8_t> memory;
    BytePixels view;
};

Bytes bytes_of(Handle h) {
    HandleLock lock(h);
    return Bytes(lock.bytes(), lock.bytes() + GetHandleSize(h));
}

int16_t field(const Bytes& b, size_t at) { return static_cast<int16_t>((b[at] << 8) | b[at + 1]); }

// The rows of a faces handle as this test reads the format: each row's
// count (a word when the even width is above 250), then PackBits data.
std::vector<Bytes> faces_rows(const Bytes& b, std::string& wrong) {
    int width = field(b, 6) - field(b, 2), height = field(b, 4) - field(b, 0);
    int even = (width + 1) & ~1;
    std::vector<Bytes> rows;
    size_t at = 8;
    for (int y = 0; y < height; ++y) {
        size_t count = even > 250 ? (b[at] << 8) | b[at + 1] : b[at];
        at += even > 250 ? 2 : 1;
        Bytes row;
        for (size_t end = at + count; at < end;) {
            int flag = b[at++];
            if (flag < 128) {
                row.insert(row.end(), b.begin() + at, b.begin() + at + flag + 1);
                at += flag + 1;
            } else {
                row.insert(row.end(), 257 - flag, b[at++]);
            }
        }
        if (int(row.size()) != even) wrong += "row " + std::to_string(y) + " ";
        rows.push_back(row);
    }
    if (at != b.size()) wrong += "length ";
    return rows;
}

Bytes pack(Pixels& p, int right, int bottom, const std::string& hidden, int16_t mode) {
    Handle h = pack_faces_picture(p.view, right, bottom, hidden.empty() ? nullptr : hidden.data(),
                                  static_cast<uint32_t>(hidden.size()), mode);
    Bytes b = bytes_of(h);
    DisposeHandle(h);
    return b;
}

std::string header(const Bytes& b) {
    return std::to_string(field(b, 0)) + " " + std::to_string(field(b, 2)) + " " + std::to_string(field(b, 4)) + " " +
           std::to_string(field(b, 6));
}

class Faces : public BootedTest {};

}  // namespace

TEST_F(Faces, TheBlankRowsAndColumnsAreTrimmedByMode) {
    // All blank: the last pixel alone.
    Pixels blank(10, 6, 12);
    EXPECT_EQ(header(pack(blank, 10, 6, "", 0)), "5 9 6 10");
    // A dark block at (2..5, 1..3) of a 12 x 5 image.
    Pixels p(12, 5, 12);
    for (int y = 1; y < 4; ++y) {
        for (int x = 2; x < 6; ++x) p.at(x, y) = static_cast<uint8_t>(y * 10 + x);
    }
    p.at(9, 2) = 100;  // and one in the right half
    EXPECT_EQ(header(pack(p, 12, 5, "", 0)), "1 2 4 10");
    EXPECT_EQ(header(pack(p, 12, 5, "", 1)), "1 2 4 6");   // the left half, to column 6
    EXPECT_EQ(header(pack(p, 12, 5, "", 2)), "1 9 4 10");  // the right half, from column 6
    // A blank left half in mode 1 keeps its last column, as the right edge
    // keeps one.
    Pixels right_only(12, 5, 12);
    right_only.at(9, 2) = 0;
    EXPECT_EQ(header(pack(right_only, 12, 5, "", 1)), "2 5 3 6");
    // The view's right and bottom, cut to the pixels.
    EXPECT_EQ(header(pack(p, 400, 400, "", 0)), "1 2 4 10");
    EXPECT_EQ(header(pack(p, 4, 3, "", 0)), "1 2 3 4");
    // Blank is 252 and above, over the whole offscreen.
    Pixels light(8, 3, 8);
    light.at(3, 1) = 251;
    light.at(7, 0) = 252;
    EXPECT_EQ(header(pack(light, 8, 3, "", 0)), "1 3 2 4");
}

TEST_F(Faces, RowsOfEvenWidthsAndTheirCounts) {
    struct Case {
        const char* what;
        int width;
    } cases[] = {{"odd width", 5}, {"250", 250}, {"251: word counts", 251}, {"300", 300}};
    for (const Case& c : cases) {
        Pixels p(c.width + 3, 4, c.width + 8);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < c.width; ++x) p.at(x, y) = static_cast<uint8_t>((x * 7 + y * 3) % 200);
        }
        Bytes b = pack(p, c.width, 4, "", 0);
        EXPECT_EQ(header(b), "0 0 4 " + std::to_string(c.width)) << c.what;
        std::string wrong;
        std::vector<Bytes> rows = faces_rows(b, wrong);
        EXPECT_EQ(wrong, "") << c.what;
        for (int y = 0; y < 4 && y < int(rows.size()); ++y) {
            for (int x = 0; x < c.width; ++x) ASSERT_EQ(rows[y][x], p.at(x, y)) << c.what << " " << x << "," << y;
        }
        // The padding byte of an odd width is the pixel beyond, here blank.
        if (c.width % 2) {
            EXPECT_EQ(rows[0][c.width], 255) << c.what;
        }
        EXPECT_TRUE(p.guards_kept()) << c.what;
    }
}

// Runs of 128 to 130 equal bytes: 129 is one run, flag 0x80, both ways.
TEST_F(Faces, RunsOf128To130) {
    for (int run : {128, 129, 130}) {
        Pixels p(run, 1, run);
        for (int x = 0; x < run; ++x) p.at(x, 0) = 7;
        Bytes b = pack(p, run, 1, "", 0);
        Bytes expected_row;
        int even = (run + 1) & ~1;
        if (run == 128) expected_row = {0x81, 7};
        if (run == 129) expected_row = {0x80, 7, 0x00, 0xFF};  // the pad byte is blank
        if (run == 130) expected_row = {0x80, 7, 0x00, 7};
        Bytes row(b.begin() + 9, b.end());
        EXPECT_EQ(b[8], expected_row.size()) << run;
        EXPECT_EQ(row, expected_row) << run;
        Pixels back(run, 1, run, 0);
        unpack_faces_picture(b.data(), static_cast<uint32_t>(b.size()), back.view);
        EXPECT_EQ(std::string(back.view.bits, back.view.bits + run), std::string(run, 7)) << run << ", " << even;
    }
}

TEST_F(Faces, TheStringHiddenFromRowZero) {
    Pixels p(6, 4, 8, 200);
    std::vector<uint8_t> before = p.memory;
    pack(p, 6, 4, "", 0);
    EXPECT_EQ(p.memory, before) << "an empty string changes nothing";
    // The area is rows 1 to 3, columns 2 and 3. "A" is 0x41: bits 1, 0, 0,
    // 0, 0, 0, 1, 0 from the lowest, in the area's columns from row 0 on.
    Pixels narrow(6, 4, 8, 255);
    narrow.at(2, 1) = narrow.at(3, 3) = 0;
    Bytes b = pack(narrow, 6, 4, "A", 0);
    EXPECT_EQ(header(b), "1 2 4 4");
    const int bits[] = {1, 0, 0, 0, 0, 0, 1, 0};
    int i = 0;
    std::string wrong;
    for (int y = 0; y < 4; ++y) {
        for (int x = 2; x < 4; ++x, ++i) {
            uint8_t was = (x == 2 && y == 1) || (x == 3 && y == 3) ? 0 : 255;
            if (narrow.at(x, y) != ((was & 0xFE) | bits[i])) wrong += std::to_string(x) + "," + std::to_string(y) + " ";
        }
        for (int x : {0, 1, 4, 5}) {
            if (narrow.at(x, y) != 255) wrong += std::to_string(x) + "," + std::to_string(y) + " ";
        }
    }
    EXPECT_EQ(wrong, "");
    // The packed rows hold the changed pixels.
    std::string format;
    std::vector<Bytes> rows = faces_rows(b, format);
    EXPECT_EQ(format, "");
    EXPECT_EQ(rows[0][0], narrow.at(2, 1));
    EXPECT_EQ(rows[2][1], narrow.at(3, 3));
    // More bits than pixels: hidden up to the last pixel, nothing past it.
    Pixels ones(3, 2, 4, 0);
    pack(ones, 3, 2, std::string(50, '\xFF'), 0);
    EXPECT_EQ(ones.at(2, 1), 1);
    EXPECT_TRUE(ones.guards_kept());
}

TEST_F(Faces, UnpackedExactlyOrScaledByTheNearestPixel) {
    Pixels p(9, 5, 12, 255);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 9; ++x) p.at(x, y) = static_cast<uint8_t>(y * 20 + x);
    }
    Bytes b = pack(p, 9, 5, "", 0);
    // The same size: row for row, the header's position not used.
    Pixels same(9, 5, 12, 0);
    unpack_faces_picture(b.data(), static_cast<uint32_t>(b.size()), same.view);
    EXPECT_EQ(same.memory, p.memory);
    EXPECT_TRUE(same.guards_kept());
    // Twice as wide: each pixel fills two; a third as high: rows skipped.
    Pixels wide(18, 5, 20, 0);
    unpack_faces_picture(b.data(), static_cast<uint32_t>(b.size()), wide.view);
    Pixels low(9, 2, 12, 0);
    unpack_faces_picture(b.data(), static_cast<uint32_t>(b.size()), low.view);
    std::string wrong;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 18; ++x) {
            if (wide.at(x, y) != p.at(x / 2, y)) wrong += "wide " + std::to_string(x) + "," + std::to_string(y) + " ";
        }
    }
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 9; ++x) {
            if (low.at(x, y) != p.at(x, y * 5 / 2)) wrong += "low " + std::to_string(x) + "," + std::to_string(y) + " ";
        }
    }
    EXPECT_EQ(wrong, "");
    EXPECT_TRUE(wide.guards_kept() && low.guards_kept());
}

// Damage: what came before is kept, nothing is written past the rows.
TEST_F(Faces, ADamagedHandleEndsTheUnpacking) {
    Pixels p(6, 3, 8, 255);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) p.at(x, y) = static_cast<uint8_t>(10 * y + x + 1);
    }
    Bytes b = pack(p, 6, 3, "", 0);
    Bytes cut(b.begin(), b.end() - 2);  // the last row short
    Pixels back(6, 3, 8, 0);
    unpack_faces_picture(cut.data(), static_cast<uint32_t>(cut.size()), back.view);
    EXPECT_EQ(back.at(5, 1), p.at(5, 1));
    EXPECT_EQ(back.at(0, 2), 0);
    // A header alone, fields past the handle, widths below 1: nothing.
    for (const Bytes& h : {Bytes{0, 0, 0, 0, 0, 3}, Bytes{}, Bytes{0, 5, 0, 5, 0, 4, 0, 9}}) {
        Pixels none(6, 3, 8, 0);
        unpack_faces_picture(h.data(), static_cast<uint32_t>(h.size()), none.view);
        EXPECT_EQ(none.memory, Pixels(6, 3, 8, 0).memory);
    }
    FacesRect r = faces_rect(Bytes{0, 1, 0, 2}.data(), 4);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_EQ(r.right, 0);
}

namespace {

constexpr int16_t GRAYS = 128;

class FacesMethods : public WindowTreeTest {
protected:
    void SetUp() override {
        WindowTreeTest::SetUp();
        open_test_resources(dir, {{"clut", GRAYS, "", 0, clut_resource(gray_ramp())}});
        make_tree();
        set_symbol_global_value(sym("v"), view->language_object);
    }
    void TearDown() override {
        view->drawing_offscreen = nullptr;
        for (OffscreenWorld* o : made) delete_offscreen(o);
        close_all_res_files();
        WindowTreeTest::TearDown();
    }
    OffscreenWorld* grays(int width, int height, int depth = 8) {
        OffscreenWorld* o = offscreen_construct(RECT{0, 0, width, height}, static_cast<int16_t>(depth), nullptr, 1,
                                                make_fixnum(GRAYS));
        made.push_back(o);
        return o;
    }
    ScratchDir dir;
    std::vector<OffscreenWorld*> made;
};

}  // namespace

TEST_F(FacesMethods, PackedFromAndUnpackedIntoTheViewsOffscreen) {
    OffscreenWorld* o = grays(100, 100);
    view->drawing_offscreen = o;
    BytePixels px(o);
    for (int y = 10; y < 20; ++y) {
        for (int x = 30; x < 45; ++x) px.row(y)[x] = static_cast<uint8_t>(x + y);
    }
    eval_text("(set! face (send v get-faces-picture \"hi\" 0))");
    EXPECT_EQ(printed(eval_text("(get-faces-rect face)")), "(30 10 45 20)");
    EXPECT_EQ(printed(eval_text("(get-faces-rect face :width)")), "15");
    // Back into a blank offscreen of the same size: the area's pixels.
    OffscreenWorld* other = grays(15, 10);
    view->drawing_offscreen = other;
    eval_text("(send v put-faces-picture face)");
    BytePixels back(other);
    std::string wrong;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 15; ++x) {
            if (back.row(y)[x] != px.row(y + 10)[x + 30]) wrong += std::to_string(x) + "," + std::to_string(y) + " ";
        }
    }
    EXPECT_EQ(wrong, "");
    eval_text("(dispose-handle face)");
    // A nil string hides nothing.
    view->drawing_offscreen = o;
    std::vector<uint8_t> row0(px.row(0), px.row(0) + 100);
    eval_text("(dispose-handle (send v get-faces-picture nil 0))");
    EXPECT_EQ(std::vector<uint8_t>(px.row(0), px.row(0) + 100), row0);
}

TEST_F(FacesMethods, WhatTheyRefuse) {
    Value v = view->language_object;
    // No drawing offscreen, or one of another depth: error 2 with self.
    expect_error(2, v, [] { eval_text("(send v get-faces-picture nil 0)"); });
    view->drawing_offscreen = grays(20, 20, 32);
    expect_error(2, v, [] { eval_text("(send v put-faces-picture (new-handle 8))"); });
    view->drawing_offscreen = grays(20, 20);
    // A string that is no string, a handle that is no pointer value.
    expect_error(2, sym("hidden"), [] { eval_text("(send v get-faces-picture 'hidden 0)"); });
    expect_error(2, num(5), [] { eval_text("(send v put-faces-picture 5)"); });
    expect_error(2, num(5), [] { eval_text("(get-faces-rect 5)"); });
    // An empty handle reads as 0s; a disposed one is no handle.
    EXPECT_EQ(printed(eval_text("(get-faces-rect (new-handle 0))")), "(0 0 0 0)");
    eval_text("(set! gone (new-handle 8))");
    eval_text("(dispose-handle gone)");
    expect_error(60, [] { eval_text("(get-faces-rect gone)"); });
}

// Faces handles cut and mutated, read from a buffer that ends at a page no
// one may read, unpacked into pixels with guards around their rows, at the
// picture's size and at others: nothing read past the handle, nothing
// written outside the rows.
TEST_F(Faces, DamagedHandlesReadAndWriteNothingOutside) {
    GuardedBuffer guarded(1 << 16);
    std::vector<Bytes> handles;
    for (int width : {5, 260}) {
        Pixels p(width, 6, width + 3, 255);
        for (int y = 1; y < 6; ++y) {
            for (int x = 0; x < width; ++x) p.at(x, y) = static_cast<uint8_t>(x % 3 == 0 ? 9 : (x * y) % 250);
        }
        handles.push_back(pack(p, width, 6, "", 0));
    }
    int bad = 0, total = 0;
    for (const Bytes& h : handles) {
        const FacesRect r = faces_rect(h.data(), static_cast<uint32_t>(h.size()));
        const int w = r.right - r.left, height = r.bottom - r.top;
        for_each_damaged(h, 300, [&](const Bytes& b, size_t size) {
            const uint8_t* bytes = guarded.place(b.data(), size);
            for (auto [ow, oh] : {std::pair{w, height}, {w * 2 + 1, height / 2 + 1}, {3, 11}}) {
                Pixels into(ow, oh, ow + 2, 0);
                unpack_faces_picture(bytes, static_cast<uint32_t>(size), into.view);
                faces_rect(bytes, static_cast<uint32_t>(size));
                ++total;
                bad += !into.guards_kept();
            }
        });
    }
    EXPECT_EQ(bad, 0) << total;
}
