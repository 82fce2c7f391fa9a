// The picture view on real windows, its picture read back from the screen
// against rects computed here: which slot wins, the natural size and the
// fit, the frame and the scroll, the cache and its disposal; and the
// pictures the module makes: from .BMP files the test writes, re-rendered
// at a depth, captured from a window, measured.
#include <cstring>
#include <string>
#include <vector>

#include "core/collector.h"
#include "core/eval.h"
#include "core/handles.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/offscreen_world.h"
#include "graphics/pict/draw_picture.h"
#include "system/resource_manager.h"
#include "tests/support/database_writer.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/offscreen_resources.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/output_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui/controls_fixture.h"
#include "ui/controls/picture_object.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr int W = 200, H = 100;
constexpr int16_t STANDARD_COLOURS = 501;
// Follows from the position and size in view(), whose pairs put the vertical first: (10 . 20) with
// (40 . 60) gives left 20, top 10, right 20 + 60 = 80, bottom 10 + 40 = 50. The two have to change
// together.
const RECT VIEW{20, 10, 80, 50};  // the view's window rect in the system window
constexpr uint32_t BLUE = 0x0000FF, GREEN = 0x00FF00;

// A picture of frame (0, 0, 30, 20) holding one black rect.
Bytes black_rect_picture(QdRect rect) {
    // QdRect takes top, left, bottom, right, unlike the RECTs here, so {0, 0, 20, 30} is 30 wide
    // and 20 high.
    PictBuilder p(2, QdRect{0, 0, 20, 30});
    p.shape(0x31, rect);
    return p.finish();
}

// Binds a C++ value to a global symbol, so that the text given to eval_text and set_in can name
// it. The value comes back for callers that also compare against it.
Value define_value(const char* name, Value v) {
    set_symbol_global_value(sym(name), v);
    return v;
}

// The handle itself travels as the pointer value's address, marked PK_HANDLE; the tests get it
// back with cell_data_word.
Value picture_value(const char* name, const Bytes& picture) {
    return define_value(name, make_pointer_value(reinterpret_cast<void*>(handle_of(picture)), PK_HANDLE));
}

// A .BMP file of a packed DIB: the file header, then the DIB.
Bytes bmp_file(const Bytes& dib) {
    Bytes file{'B', 'M'};
    // The file header is 14 bytes: the signature, the file size, four reserved bytes and the
    // offset of the pixels. With the 40-byte DIB header the pixels start at 54 when there is no
    // colour table.
    uint32_t size = static_cast<uint32_t>(dib.size() + 14), offset = 14 + 40;
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(size >> (8 * i)));
    file.insert(file.end(), 4, 0);
    uint32_t bits = offset;
    // The bit count is read from the DIB's own header, at bytes 14 and 15. For 8 bits the table
    // adds 4 << 8 = 1024 bytes, so the pixels start at 1078; for 24 bits they stay at 54.
    const uint16_t bit_count = dib[14] | (dib[15] << 8);
    if (bit_count <= 8) bits += 4u << bit_count;
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// Appends the low byte first, the byte order of BMP and DIB fields.
void put32(Bytes& b, uint32_t n) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
}

// A packed DIB with a 40-byte header, of 8 bits with a colour table or of
// 24 bits, its pixels those of the function, rows top-down or bottom-up.
Bytes packed_dib(int width, int height, int bits, bool top_down, uint32_t (*pixel)(int, int)) {
    Bytes b;
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    // A negative height is how a DIB says that its first row is the top one.
    put32(b, static_cast<uint32_t>(top_down ? -height : height));
    b.push_back(1), b.push_back(0), b.push_back(static_cast<uint8_t>(bits)), b.push_back(0);
    // Six zero fields complete the 40 bytes. Among them are the compression, where zero means
    // plain rows, and the count of colours used, where zero means the full 256 for 8 bits.
    for (int i = 0; i < 6; ++i) put32(b, 0);
    if (bits == 8) {
        // Entry i holds the colour of the point (i % 16, i / 16), the inverse of the index written
        // below: the pixel (3, 2) gets index 35, and entry 35 is pixel(3, 2). The mask clears the
        // reserved fourth byte.
        for (int i = 0; i < 256; ++i) put32(b, pixel(i % 16, i / 16) & 0xFFFFFF);  // 0x00RRGGBB is BGRA in memory
    }
    // DIB rows are padded to a multiple of 4 bytes. A width of 13 takes 16 bytes at 8 bits and 40
    // at 24 bits, where the pixels fill 39.
    int row_bytes = (width * bits + 31) / 32 * 4;
    for (int r = 0; r < height; ++r) {
        // In a bottom-up file the first row stored is the image's last, y = height - 1.
        int y = top_down ? r : height - 1 - r;
        Bytes row(row_bytes, 0);
        for (int x = 0; x < width; ++x) {
            if (bits == 8) {
                row[x] = static_cast<uint8_t>((y % 16) * 16 + x % 16);
            } else {
                uint32_t p = pixel(x, y);
                // 24-bit pixels are stored blue, green, red.
                row[3 * x] = p & 0xFF, row[3 * x + 1] = (p >> 8) & 0xFF, row[3 * x + 2] = p >> 16;
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// Red changes with x and green with y, so a shifted, flipped or mirrored image can't match. For x
// and y below 16 no channel passes 255: the largest are 225, 202 and 135.
uint32_t pattern(int x, int y) { return rgb_pixel(uint8_t(x * 15), uint8_t(y * 13 + 7), uint8_t((x ^ y) * 9)); }

// Fixture of the picture tests. A test makes the view, sets its slots from evaluated text, and
// lets screen_shows repaint the window and compare its pixels with rects filled on the empty
// screen.
class PictureView : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The frame width the view is given. One test sets it to 2, so it is put back to 0 here,
        // where an unscrolled picture starts at the view's corner.
        eval_text("(set! frame-answer 0)");
    }
    // Resource files opened by a test are closed while dir, a member, still exists, and before the
    // base class takes its windows down.
    void TearDown() override {
        close_all_res_files();
        ControlsTest::TearDown();
    }
    // A 60 x 40 view at (20, 10).
    PictureObject* view(const std::string& more = "") {
        // The cast is unchecked: it holds as long as the class named "picture" makes a
        // PictureObject.
        return static_cast<PictureObject*>(control("picture", "v", "s", ":position '(10 . 20) :size '(40 . 60)" + more));
    }
    // The screen against the empty one with the rects, each cut to the
    // view, filled.
    std::string screen_shows(std::initializer_list<std::pair<RECT, uint32_t>> rects) {
        // Repainting comes first, so slots set since the last paint take effect. The result is
        // empty when the images agree; otherwise it describes the difference, which the failing
        // EXPECT_EQ prints. An empty list asks for the screen as it was without the view.
        repaint(sys);
        DibSurface screen(W, H);
        capture(sys, screen);
        ReferenceImage expected(W, H);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) expected.set(x, y, empty.pixel(x, y));
        }
        for (const auto& [r, colour] : rects) {
            // Rects are filled in list order, a later one over an earlier one. The cut matters for
            // scrolled pictures: in_view(-8, 2, 22, 22) is {12, 12, 42, 32} and is filled from x =
            // 20.
            expected.fill_rect(std::max(r.left, VIEW.left), std::max(r.top, VIEW.top), std::min(r.right, VIEW.right),
                               std::min(r.bottom, VIEW.bottom), colour);
        }
        return image_difference(screen, expected);
    }
    // The view's area of the screen.
    static RECT in_view(int left, int top, int right, int bottom) {
        return RECT{VIEW.left + left, VIEW.top + top, VIEW.left + right, VIEW.top + bottom};
    }

    ScratchDir dir;
};

}  // namespace

// Each source has its black square in another place, so the square on the screen tells which
// source was drawn. The order found is the content, the record, the resource and last the path.
TEST_F(PictureView, TheFirstSlotSetWins) {
    picture_value("content-picture", black_rect_picture(QdRect{0, 0, 5, 5}));
    picture_value("file-picture", black_rect_picture(QdRect{15, 25, 20, 30}));
    write_whole_file(dir.file("picture.pict"), pict_file(black_rect_picture(QdRect{10, 10, 15, 15})));
    define_value("picture-path", make_string_from_c(dir.file("picture.pict").c_str()));
    // A record of a database, not loaded yet, and a resource likewise.
    write_whole_file(dir.file("pictures.db"), build_database_file({{"PICT", 1, "", 0, black_rect_picture(QdRect{0, 20, 5, 25})}}));
    define_value("db-path", make_string_from_c(dir.file("pictures.db").c_str()));
    eval_text("(define db (tolvar-open-database db-path nil))");
    eval_text("(define record (get-record \"PICT\" 1 db t))");
    open_test_resources(dir, {{"PICT", 200, "", 0, black_rect_picture(QdRect{15, 0, 20, 5})}});
    // With loading off, GetResource gives a handle whose data is not read yet, so the view has to
    // load it before drawing. Loading is switched on again at once, since the setting is global
    // and would affect later calls.
    SetResLoad(0);
    Handle resource = GetResource(make_res_type("PICT"), 200);
    SetResLoad(1);
    ASSERT_NE(resource, 0u);
    define_value("resource", make_pointer_value(reinterpret_cast<void*>(resource), PK_RESOURCE));
    view();
    // The settings add up from case to case: each one clears the slot that won before, or sets a
    // rival that must lose. In the second case the record from the first beats the resource just
    // set.
    struct Case {
        const char* settings;
        RECT drawn;
    } cases[] = {
        {"(set! content content-picture) (set! picture-record record) (set! real-pathname picture-path)", in_view(0, 0, 5, 5)},
        {"(set! content nil) (set! picture-resource resource)", in_view(20, 0, 25, 5)},
        {"(set! picture-record nil)", in_view(0, 15, 5, 20)},
        {"(set! picture-resource nil)", in_view(10, 10, 15, 15)},
    };
    for (const Case& c : cases) {
        set_in("v", c.settings);
        EXPECT_EQ(screen_shows({{c.drawn, BLACK}}), "") << c.settings;
    }
    // A value that is no pointer value draws nothing, and wins all the same.
    set_in("v", "(set! content 42)");
    EXPECT_EQ(screen_shows({}), "");
    // With no picture, an opaque view that does not erase is filled with its colour.
    set_in("v", "(set! content nil) (set! real-pathname nil)");
    // The colour has 16-bit channels in the order red, green, blue, so (0 0 65535) reads back from
    // the screen as 0x0000FF.
    send_to("v", "set-color '(0 0 65535)");
    send_to("v", "set-opaque? t");
    EXPECT_EQ(screen_shows({{VIEW, BLUE}}), "");
    eval_text("(tolvar-close-database db nil)");
}

TEST_F(PictureView, NaturalSizeOrFittedAtTheFrameLessTheScroll) {
    // The black rect fills the whole frame of 30 by 20, so the black area on the screen is exactly
    // the rect the picture was drawn into.
    picture_value("p", black_rect_picture(QdRect{0, 0, 20, 30}));
    PictureObject* v = view();
    set_in("v", "(set! content p)");
    EXPECT_EQ(screen_shows({{in_view(0, 0, 30, 20), BLACK}}), "") << "natural size";
    set_in("v", "(set! scale-to-fit? t)");
    EXPECT_EQ(screen_shows({{VIEW, BLACK}}), "") << "fitted";
    // scale-to-fit? is still set here, so this shows that auto-size? takes precedence over it.
    set_in("v", "(set! auto-size? t)");
    EXPECT_EQ(screen_shows({{in_view(0, 0, 30, 20), BLACK}}), "") << "auto-sized";
    // A frame of 2, scrolled by (10, 0): the picture's top-left at (-8, 2).
    set_in("v", "(set! scale-to-fit? nil)");
    eval_text("(set! frame-answer 2)");
    // Left is 0 + 2 - 10 = -8 and top 0 + 2 - 0 = 2; with the natural 30 by 20 the right is 22 and
    // the bottom 22. The field is set directly, and the repaint in screen_shows picks it up.
    v->scroll_h = 10;
    EXPECT_EQ(screen_shows({{in_view(-8, 2, 22, 22), BLACK}}), "");
    // The same from a PICT file.
    write_whole_file(dir.file("p.pict"), pict_file(black_rect_picture(QdRect{0, 0, 20, 30})));
    define_value("p-path", make_string_from_c(dir.file("p.pict").c_str()));
    set_in("v", "(set! content nil) (set! real-pathname p-path)");
    EXPECT_EQ(screen_shows({{in_view(-8, 2, 22, 22), BLACK}}), "") << "from the file";
    // The frame of 2 and the scroll of 10 still stand, yet the fitted picture is expected to cover
    // the whole view: fitting disregards both.
    set_in("v", "(set! auto-size? nil) (set! scale-to-fit? t)");
    EXPECT_EQ(screen_shows({{VIEW, BLACK}}), "") << "the file fitted";
}

// The cache is the offscreen value itself, kept by the view through a
// collection, and no cache once disposed of.
TEST_F(PictureView, TheCachePaintsAloneUntilItIsDisposedOf) {
    picture_value("p", black_rect_picture(QdRect{0, 0, 20, 30}));
    PictureObject* v = view();
    set_in("v", "(set! content p)");
    // The cache is 40 wide and the content 30, so green up to x = 40 with no black proves that the
    // cache was drawn and the content was not.
    OffscreenWorld* o = offscreen_construct(RECT{0, 0, 40, 20}, 0, nullptr, 1, nil);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT all{0, 0, 40, 20};
    FillRect(o->own_dc, &all, green);
    DeleteObject(green);
    define_value("cache", make_pointer_value(o, PK_OFFSCREEN));
    send_to("v", "set-picture-cache cache");
    // Clearing the global leaves the view's slot as the reference that has to keep the offscreen
    // alive through the collection.
    eval_text("(set! cache nil)");
    collect_garbage(0);
    EXPECT_EQ(screen_shows({{in_view(0, 0, 40, 20), GREEN}}), "");
    // The value is taken back from the view's own slot. Disposing of it is enough to bring the
    // content back: the view is not told, and its slot is not cleared.
    define_value("cache", v->cache);
    eval_text("(dispose-offscreen cache)");
    EXPECT_EQ(screen_shows({{in_view(0, 0, 30, 20), BLACK}}), "");
}

TEST_F(PictureView, SetPictureCacheTakesAnOffscreenOrNil) {
    PictureObject* v = view();
    OffscreenWorld* o = offscreen_construct(RECT{0, 0, 10, 10}, 0, nullptr, 1, nil);
    Value cache = define_value("cache", make_pointer_value(o, PK_OFFSCREEN));
    send_to("v", "set-picture-cache cache");
    EXPECT_EQ(v->cached_offscreen(), o);
    send_to("v", "set-picture-cache nil");
    EXPECT_EQ(v->cached_offscreen(), nullptr);
    // A number, a string and a pointer of another kind: being a pointer value is not enough, the
    // kind has to be that of an offscreen.
    for (const char* wrong : {"3", "\"offscreen\"", "(new-ptr 4)"}) {
        // The value is made once and bound to a global, so the culprit expected is the very object
        // that the message receives, not a second evaluation of the same text.
        Value culprit = define_value("wrong", eval_text(wrong));
        expect_error(2, culprit, [] { eval_text("(send (window-named 'v test-kept-windows) set-picture-cache wrong)"); });
    }
    EXPECT_EQ(v->cached_offscreen(), nullptr);
    // On a window that is no picture view.
    Value s = named("s");
    // The culprit is the receiver this time, for nil is an accepted argument.
    expect_error(2, s, [] { eval_text("(send (window-named 's test-kept-windows) set-picture-cache nil)"); });
    eval_text("(dispose-offscreen cache)");
    (void)cache;
}

TEST_F(PictureView, BmpFilesBecomePackedDibsDrawnPixelForPixel) {
    struct Case {
        const char* what;
        int bits;
        bool top_down;
    } cases[] = {{"8 bits, bottom-up", 8, false}, {"8 bits, top-down", 8, true}, {"24 bits", 24, false}};
    view();
    for (const Case& c : cases) {
        // An odd width makes the row padding count: 3 bytes a row at 8 bits and 1 at 24. A reader
        // that ignored it would shear the image.
        const int w = 13, h = 7;
        write_whole_file(dir.file("image.bmp"), bmp_file(packed_dib(w, h, c.bits, c.top_down, pattern)));
        define_value("path", make_string_from_c(dir.file("image.bmp").c_str()));
        Value picture = eval_text("(set! bitmap (convert-bitmap-to-picture path))");
        ASSERT_EQ(tag_of(picture), T_POINTER) << c.what;
        // The rect prints as left, top, right, bottom, and a top-down file with its negative
        // height must still give 7.
        EXPECT_EQ(printed(eval_text("(get-picture-rect bitmap)")), "(0 0 13 7)") << c.what;
        set_in("v", "(set! content bitmap)");
        repaint(sys);
        DibSurface screen(W, H);
        capture(sys, screen);
        std::string wrong;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The modulo mirrors the index written by packed_dib. At 13 by 7 it changes
                // nothing; an 8-bit image of more than 16 pixels a side would repeat the pattern.
                uint32_t want = c.bits == 8 ? pattern(x % 16, y % 16) : pattern(x, y);
                if (screen.pixel(VIEW.left + x, VIEW.top + y) != want) wrong += std::to_string(x) + "," + std::to_string(y) + " ";
            }
        }
        EXPECT_EQ(wrong, "") << c.what;
        eval_text("(dispose-handle bitmap)");
    }
}

TEST_F(PictureView, FilesThatAreNoBmpOfConsistentSizeGiveNil) {
    // 102 bytes: 54 of headers and 4 rows of 12. As the size is below 256, changing byte 2 alone
    // changes the whole size field.
    Bytes good = bmp_file(packed_dib(4, 4, 24, false, pattern));
    Bytes wrong_size = good;
    wrong_size[2] += 1;
    Bytes not_bm = good;
    not_bm[0] = 'X';
    Bytes short_rows = bmp_file(packed_dib(4, 4, 24, false, pattern));
    // Leaves 94 bytes where the headers and the four rows need 102.
    short_rows.resize(short_rows.size() - 8);
    short_rows[2] = static_cast<uint8_t>(short_rows.size());  // consistent, but the rows run past it
    // One byte less than the two headers take, 14 + 40 = 54, with the size field made to agree, so
    // it is the length that must be refused.
    Bytes tiny(good.begin(), good.begin() + 53);
    tiny[2] = 53;
    Bytes no_dib = good;
    no_dib[14] = 12;  // an old-style header, which is no DIB here
    struct Case {
        const char* what;
        const Bytes& file;
    } cases[] = {{"size field", wrong_size}, {"signature", not_bm}, {"rows past the end", short_rows},
                 {"53 bytes", tiny}, {"12-byte header", no_dib}};
    for (const Case& c : cases) {
        write_whole_file(dir.file("bad.bmp"), c.file);
        define_value("path", make_string_from_c(dir.file("bad.bmp").c_str()));
        EXPECT_EQ(eval_text("(convert-bitmap-to-picture path)"), nil) << c.what;
    }
    // The undamaged file converts, which shows that the nils above come from the damage done to
    // each copy.
    write_whole_file(dir.file("bad.bmp"), good);
    EXPECT_EQ(tag_of(eval_text("(convert-bitmap-to-picture path)")), T_POINTER);
    define_value("path", make_string_from_c(dir.file("missing.bmp").c_str()));
    // A file that can't be found raises an error, while one that is found but unfit gives nil.
    expect_error(31, [] { eval_text("(convert-bitmap-to-picture path)"); });
}

// Re-rendered at a depth, the picture comes back as PICT data of version 2
// that draws as the original does. The colours begin with white and black,
// which is all a 1-bit offscreen takes of them.
TEST_F(PictureView, StandardizedPicturesDrawAsTheOriginal) {
    std::vector<uint32_t> colours = gray_ramp();
    colours[0] = 0xFFFFFF, colours[1] = 0x000000;
    // The colours have to be found as this clut resource when a picture is re-rendered; once the
    // files are closed below, the same call fails.
    open_test_resources(dir, {{"clut", STANDARD_COLOURS, "", 0, clut_resource(colours)}});
    // The frame starts at (5, 5), not at zero, so its offset has to be taken off: the first rect
    // lands at (0, 0, 20, 10), the second at (25, 13, 40, 20), in the far corner.
    PictBuilder p(2, QdRect{5, 5, 25, 45});
    p.shape(0x31, QdRect{5, 5, 15, 25}).shape(0x31, QdRect{18, 30, 25, 45});
    Bytes original = p.finish();
    picture_value("original", original);
    view();
    // DrawPicture is given no target and draws into the current port, so a port on the surface's
    // DC is set up around the call. GdiFlush completes GDI's batched drawing before the surface's
    // pixels are read.
    auto drawn = [](Handle h, DibSurface& into) {
        GraphicObject object;
        PortOnDc port(&object, into.dc());
        RECT r{0, 0, 40, 20};
        DrawPicture(h, &r);
        GdiFlush();
    };
    DibSurface reference(40, 20);
    Handle original_handle = cell_data_word(eval_text("original"));
    drawn(original_handle, reference);
    PortRecord before = current_port;
    for (int depth : {1, 4, 8, 16, 32}) {
        // Evaluated by way of set_in, because the call needs self to be a window; the last check
        // of this test shows the error without one.
        set_in("v", "(set! standard (standardize-picture original " + std::to_string(depth) + "))");
        Handle made = cell_data_word(eval_text("standard"));
        ASSERT_NE(made, 0u) << depth;
        {
            HandleLock lock(made);
            const uint8_t* b = lock.bytes();
            // A PICT starts with 2 bytes of size and 8 of frame, so the version opcode 0x0011 is
            // at byte 10, followed by 0x02FF for version 2.
            EXPECT_TRUE(b[10] == 0x00 && b[11] == 0x11 && b[12] == 0x02 && b[13] == 0xFF) << depth;
        }
        DibSurface again(40, 20);
        drawn(made, again);
        EXPECT_EQ(image_difference(again, reference), "") << depth;
        EXPECT_EQ(printed(eval_text("(get-picture-rect standard)")), "(0 0 40 20)") << depth;
        eval_text("(dispose-handle standard)");
    }
    // Rendering at a depth must put back the port it found, after success here and after the error
    // below.
    EXPECT_EQ(current_port.port_object, before.port_object);
    EXPECT_EQ(current_port.dc, before.dc);
    // Without the colours, the offscreen cannot be made: its error, the
    // port as it was.
    close_all_res_files();
    expect_error(60, [this] { set_in("v", "(standardize-picture original 8)"); });
    EXPECT_EQ(current_port.port_object, before.port_object);
    EXPECT_EQ(current_port.dc, before.dc);
    // Outside a window's method self is no window.
    expect_error(2, [] { eval_text("(standardize-picture original 8)"); });
}

TEST_F(PictureView, AWindowsPictureIsWhatItShows) {
    picture_value("p", black_rect_picture(QdRect{2, 3, 12, 20}));
    PictureObject* v = view();
    set_in("v", "(set! content p)");
    repaint(sys);
    // Captured once, before the view gets an offscreen, and used as the reference for both passes.
    DibSurface screen(W, H);
    capture(sys, screen);
    for (bool offscreen : {false, true}) {
        if (offscreen) {
            send_to("v", "set-offscreen? t");
            // Without an offscreen the second pass would just repeat the first.
            ASSERT_NE(v->last_offscreen, nullptr);
        }
        eval_text("(set! shot (send (window-named 'v test-kept-windows) get-window-picture '(0 0 60 40)))");
        EXPECT_EQ(printed(eval_text("(get-picture-rect shot)")), "(0 0 60 40)") << offscreen;
        // The surface starts green, a colour the view doesn't show, so a pixel that the picture
        // leaves unpainted counts as wrong.
        DibSurface back(60, 40, GREEN);
        {
            GraphicObject object;
            PortOnDc port(&object, back.dc());
            RECT r{0, 0, 60, 40};
            DrawPicture(cell_data_word(eval_text("shot")), &r);
        }
        GdiFlush();
        std::string wrong;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x) {
                if (back.pixel(x, y) != screen.pixel(VIEW.left + x, VIEW.top + y)) wrong += "!";
            }
        }
        EXPECT_EQ(wrong, "") << offscreen;
        eval_text("(dispose-handle shot)");
        // An empty rect: a value with no handle.
        eval_text("(set! shot (send (window-named 'v test-kept-windows) get-window-picture '(5 5 5 30)))");
        // In (5 5 5 30) the left equals the right, so the width is zero.
        EXPECT_EQ(cell_data_word(eval_text("shot")), 0u) << offscreen;
    }
}

// draw-picture and draw-picture-in-rect on the port a with-drawing sets up.
TEST_F(PictureView, DrawingPicturesIntoAWindow) {
    picture_value("p", black_rect_picture(QdRect{0, 0, 20, 30}));
    view();
    repaint(sys);
    // The first repaint wipes what the previous case drew. The capture must follow the drawing
    // with no repaint between, for the drawing goes straight to the window and the view would
    // paint over it.
    auto drawing = [&](const std::string& call) {
        repaint(sys);
        eval_text(("(send (window-named 'v test-kept-windows) with-drawing (lambda () (send (window-named 'v test-kept-windows) " +
                   call + ")))")
                      .c_str());
        DibSurface screen(W, H);
        capture(sys, screen);
        return screen.pixels();
    };
    // The black rects are in the system window, so the view's origin (20, 10) is added. The point
    // (5 . 10) is vertical first and gives left 30, top 15; a scale of 1 over 2 turns 30 by 20
    // into 15 by 10.
    struct Case {
        const char* call;
        RECT black;
    } cases[] = {
        {"draw-picture p '(5 . 10) nil nil", {30, 15, 60, 35}},
        {"draw-picture p '(0 . 0) 1 2", {20, 10, 35, 20}},
        {"draw-picture p '(0 . 0) 65538 4", {20, 10, 35, 20}},  // the low 16 bits: 2 / 4
        {"draw-picture p '(0 . 0) 1 0", {0, 0, 0, 0}},          // nothing
        {"draw-picture p '(0 . 0) 0 1", {0, 0, 0, 0}},          // an empty frame
        {"draw-picture-in-rect p '(10 5 20 25)", {30, 15, 40, 35}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got = drawing(c.call);
        std::string wrong;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                bool in = x >= c.black.left && x < c.black.right && y >= c.black.top && y < c.black.bottom;
                // The rest of the window is compared too, so drawing outside the expected rect
                // fails. The message keeps the last pixel that differs.
                if (got[y * W + x] != (in ? BLACK : empty.pixel(x, y))) wrong = std::to_string(x) + "," + std::to_string(y);
            }
        }
        EXPECT_EQ(wrong, "") << c.call;
    }
    Value v = named("v");
    expect_error(2, sym("not-a-picture"), [] { eval_text("(send (window-named 'v test-kept-windows) draw-picture 'not-a-picture '(0 . 0) nil nil)"); });
    expect_error(2, [] { eval_text("(send (window-named 'v test-kept-windows) draw-picture p '(0 . 0) 'x nil)"); });
    (void)v;
}

TEST_F(PictureView, PictureRectsByKeyFromAPointerOfAnyKind) {
    Handle h = handle_of(black_rect_picture(QdRect{0, 0, 20, 30}));
    // A plain pointer instead of a PK_HANDLE one: the rect is read all the same, so the kind
    // doesn't matter, but a number is refused below.
    define_value("plain", make_plain_pointer(reinterpret_cast<void*>(h)));
    EXPECT_EQ(printed(eval_text("(get-picture-rect plain)")), "(0 0 30 20)");
    EXPECT_EQ(printed(eval_text("(get-picture-rect plain :width)")), "30");
    // The centre is a point and so vertical first, (10 . 15), while the whole rect prints its
    // horizontal edge first.
    EXPECT_EQ(printed(eval_text("(get-picture-rect plain :center)")), "(10 . 15)");
    expect_error(2, num(7), [] { eval_text("(get-picture-rect 7)"); });
    // The test made this handle itself and disposes of it directly.
    DisposeHandle(h);
}
