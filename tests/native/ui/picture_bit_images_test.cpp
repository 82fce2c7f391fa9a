// The walks over a picture's bit images on pictures the test's builder
// writes: where the first one lies, the mode of the only one, the modes
// rewritten; each record that cannot be read, each opcode that stops a
// walk, and every opcode of the walks' lists stepped over.
#include <cstring>
#include <string>

#include "core/eval.h"
#include "core/handles.h"
#include "core/symbols.h"
#include "tests/support/damaged_bytes.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_support.h"
#include "ui/controls/picture_bit_images.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

const QdRect FRAME{0, 0, 20, 30};

// An 8-bit PixMap of 12 x 3 at (2, 4), packed, in the mode.
BitImageRecord pixmap(uint16_t mode) {
    BitImageRecord r;
    r.row_bytes = 12;
    r.bounds = r.source = r.destination = QdRect{2, 4, 5, 16};
    r.pixel_size = 8;
    r.colours = {0x000000, 0xFFFFFF};
    r.mode = mode;
    r.packed = true;
    for (int y = 0; y < 3; ++y) r.rows.push_back(Bytes(12, static_cast<uint8_t>(y & 1)));
    return r;
}

// A BitMap of 16 x 2 at (1, 1), its rows plain.
BitImageRecord bitmap(uint16_t mode) {
    BitImageRecord r;
    r.pixmap = false;
    r.row_bytes = 2;
    r.bounds = r.source = r.destination = QdRect{1, 1, 3, 17};
    r.mode = mode;
    r.rows = {Bytes{0xF0, 0x0F}, Bytes{0x0F, 0xF0}};
    return r;
}

// A 32-bit PixMap of 4 x 2, planes packed.
BitImageRecord direct(uint16_t mode) {
    BitImageRecord r;
    r.row_bytes = 16;
    r.bounds = r.source = r.destination = QdRect{0, 8, 2, 12};
    r.pack_type = 4, r.pixel_size = 32, r.cmp_count = 3;
    r.mode = mode;
    r.packed = true;
    r.rows = {Bytes(12, 7), Bytes(12, 9)};
    return r;
}

std::string rect_text(const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

std::string mode_text(const Bytes& b) {
    PictureMode m = picture_mode(b.data(), static_cast<uint32_t>(b.size()));
    switch (m.kind) {
    case PictureMode::mode: return std::to_string(m.value);
    case PictureMode::none: return "nil";
    case PictureMode::not_a_picture: return "(1)";
    }
    return "?";
}

std::string bitmap_rect(const Bytes& b) { return rect_text(picture_bitmap_rect(b.data(), static_cast<uint32_t>(b.size()))); }

// The mode words where the records put them, read back: the offset of
// each, found by writing a picture with a mode no other word has.
uint16_t word_at(const Bytes& b, size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }
size_t offset_of_mode(const Bytes& picture, uint16_t marker) {
    for (size_t i = 14; i + 1 < picture.size(); ++i) {
        if (word_at(picture, i) == marker) return i;
    }
    return 0;
}

class BitImages : public BootedTest {};

}  // namespace

TEST_F(BitImages, WhereTheFirstBitImageLies) {
    for (int version : {1, 2}) {
        PictBuilder p(version, FRAME);
        p.shape(0x31, QdRect{0, 0, 5, 5});
        append_bit_image(p, 0x98, pixmap(0));
        append_bit_image(p, 0x90, bitmap(0));
        EXPECT_EQ(bitmap_rect(p.finish()), "4 2 16 5") << version;
        PictBuilder q(version, FRAME);
        append_bit_image(q, 0x9A, direct(0));
        EXPECT_EQ(bitmap_rect(q.finish()), "8 0 12 2") << version;
    }
    // Bounds are read unsigned; the masked images count too.
    BitImageRecord beyond = bitmap(0);
    beyond.bounds = QdRect{-2, 1, 0, 17};
    for (uint16_t opcode : {0x90, 0x91, 0x99}) {
        PictBuilder p(2, FRAME);
        append_bit_image(p, opcode, beyond);
        EXPECT_EQ(bitmap_rect(p.finish()), "1 65534 17 0") << opcode;
    }
    PictBuilder masked(2, FRAME);
    append_bit_image(masked, 0x9B, direct(0));
    EXPECT_EQ(bitmap_rect(masked.finish()), "8 0 12 2");
    // No bit image, a stop, no picture: the frame.
    PictBuilder none(2, QdRect{1, 2, 11, 32});
    none.shape(0x31, QdRect{0, 0, 5, 5});
    EXPECT_EQ(bitmap_rect(none.finish()), "2 1 32 11");
    PictBuilder stopped(2, FRAME);
    stopped.op(0x10).word(1).word(1).word(1).word(1);  // TxRatio
    append_bit_image(stopped, 0x98, pixmap(0));
    EXPECT_EQ(bitmap_rect(stopped.finish()), "0 0 30 20");
    Bytes nothing(40, 0x33);
    EXPECT_EQ(bitmap_rect(nothing), rect_text(RECT{0x3333, 0x3333, 0x3333, 0x3333}));
}

TEST_F(BitImages, APackedDibIsItsOwnBitImage) {
    Bytes dib(40 + 8 + 4 * 3, 0);
    uint32_t header[] = {40, 5, static_cast<uint32_t>(-3)};
    std::memcpy(dib.data(), header, sizeof header);
    dib[12] = 1, dib[14] = 1;  // one plane, one bit
    EXPECT_EQ(bitmap_rect(dib), "0 0 5 3");
    EXPECT_EQ(mode_text(dib), "0");
    Bytes before = dib;
    set_picture_mode(dib.data(), static_cast<uint32_t>(dib.size()), 36);
    EXPECT_EQ(dib, before);
}

TEST_F(BitImages, TheModeOfTheOnlyBitImage) {
    struct Case {
        const char* what;
        std::function<void(PictBuilder&)> body;
        const char* mode;
    } cases[] = {
        {"none", [](PictBuilder& p) { p.shape(0x31, QdRect{0, 0, 5, 5}); }, "nil"},
        {"one PixMap", [](PictBuilder& p) { append_bit_image(p, 0x98, pixmap(1)); }, "1"},
        {"one BitMap", [](PictBuilder& p) { append_bit_image(p, 0x90, bitmap(3)); }, "3"},
        {"36 dithered", [](PictBuilder& p) { append_bit_image(p, 0x9A, direct(36 | 0x40)); }, "36"},
        {"two", [](PictBuilder& p) { append_bit_image(p, 0x98, pixmap(1)), append_bit_image(p, 0x90, bitmap(1)); },
         "nil"},
    };
    for (const Case& c : cases) {
        for (int version : {1, 2}) {
            PictBuilder p(version, FRAME);
            c.body(p);
            EXPECT_EQ(mode_text(p.finish()), c.mode) << c.what << ", version " << version;
        }
    }
    EXPECT_EQ(mode_text(Bytes(40, 0x33)), "(1)");
    EXPECT_EQ(mode_text(Bytes(5, 0)), "(1)");
}

// Every mode word rewritten: a BitMap's whole, a PixMap's keeping its own
// dither bit; then read back.
TEST_F(BitImages, ModesRewrittenThenRead) {
    for (int version : {1, 2}) {
        PictBuilder p(version, FRAME);
        append_bit_image(p, 0x98, pixmap(0x1111));
        append_bit_image(p, 0x90, bitmap(0x2222));
        append_bit_image(p, 0x9A, direct(0x3333 | 0x40));
        Bytes b = p.finish();
        size_t at[] = {offset_of_mode(b, 0x1111), offset_of_mode(b, 0x2222), offset_of_mode(b, 0x3373)};
        Bytes expected = b;
        for (size_t i : at) ASSERT_NE(i, 0u);
        set_picture_mode(b.data(), static_cast<uint32_t>(b.size()), 36 | 0x40);
        auto put = [&](size_t i, uint16_t mode) { expected[i] = uint8_t(mode >> 8), expected[i + 1] = uint8_t(mode); };
        put(at[0], 36), put(at[1], 36 | 0x40), put(at[2], 36 | 0x40);
        EXPECT_EQ(b, expected) << version;
        PictBuilder one(version, FRAME);
        append_bit_image(one, 0x98, pixmap(0));
        Bytes single = one.finish();
        set_picture_mode(single.data(), static_cast<uint32_t>(single.size()), 36);
        EXPECT_EQ(mode_text(single), "36") << version;
    }
}

// Each record that cannot be read ends the walks: no mode; a rewrite stops
// there (the mode words before it rewritten, and its own when it lies whole
// in the picture).
TEST_F(BitImages, RecordsThatCannotBeRead) {
    struct Case {
        const char* what;
        uint16_t opcode;
        std::function<void(BitImageRecord&)> change;
    } cases[] = {
        {"a PixMap's odd rowBytes", 0x98, [](BitImageRecord& r) { r.row_bytes = 13; }},
        {"a BitsRect's rowBytes above 7", 0x90, [](BitImageRecord& r) { r.row_bytes = 8, r.rows = {Bytes(8), Bytes(8)}; }},
        {"packType 5", 0x98, [](BitImageRecord& r) { r.pack_type = 5; }},
        {"pixel size 3", 0x98, [](BitImageRecord& r) { r.pixel_size = 3; }},
        {"packType 2 of rowBytes 16", 0x9A, [](BitImageRecord& r) { r.pack_type = 2; }},
        {"no width", 0x98, [](BitImageRecord& r) { r.bounds.right = r.bounds.left; }},
    };
    for (const Case& c : cases) {
        BitImageRecord r = c.opcode == 0x90 ? bitmap(0x2222) : c.opcode == 0x98 ? pixmap(0x2222) : direct(0x2222);
        c.change(r);
        PictBuilder p(2, FRAME);
        append_bit_image(p, 0x98, pixmap(0x1111));
        append_bit_image(p, c.opcode, r);
        append_bit_image(p, 0x90, bitmap(0x3333));
        Bytes b = p.finish();
        PictBuilder q(2, FRAME);
        append_bit_image(q, c.opcode, r);
        EXPECT_EQ(mode_text(q.finish()), "nil") << c.what;
        set_picture_mode(b.data(), static_cast<uint32_t>(b.size()), 7);
        EXPECT_EQ(offset_of_mode(b, 0x1111), 0u) << c.what;  // rewritten before
        EXPECT_NE(offset_of_mode(b, 0x3333), 0u) << c.what;  // not reached after
    }
    // Rows that run past the picture: the mode word lies whole inside and
    // is rewritten, and the walk ends.
    PictBuilder p(2, FRAME);
    append_bit_image(p, 0x98, pixmap(0x2222));
    Bytes cut = p.bytes();
    cut.resize(cut.size() - 3);
    set_picture_mode(cut.data(), static_cast<uint32_t>(cut.size()), 7);
    EXPECT_EQ(offset_of_mode(cut, 0x2222), 0u);
    EXPECT_EQ(mode_text(cut), "nil");
    // Version 1 is not rounded to even after a bit image: the end follows
    // at an odd offset, and the picture ends after it.
    PictBuilder odd(1, FRAME);
    append_bit_image(odd, 0x90, bitmap(5));
    Bytes odd_picture = odd.finish();
    ASSERT_EQ(odd_picture.size() % 2, 0u);
    EXPECT_EQ(mode_text(odd_picture), "5");
}

TEST_F(BitImages, TheOpcodesThatStopAWalk) {
    auto with = [](const std::function<void(PictBuilder&)>& before) {
        PictBuilder p(2, FRAME);
        before(p);
        append_bit_image(p, 0x98, pixmap(9));
        return p.finish();
    };
    // Only the bitmap-rect walk steps over the same-shape, arc and polygon
    // opcodes.
    for (const auto& body : std::vector<std::function<void(PictBuilder&)>>{
             [](PictBuilder& p) { p.op(0x38); },
             [](PictBuilder& p) { p.shape(0x60, QdRect{0, 0, 5, 5}).word(0).word(90); },
             [](PictBuilder& p) { p.op(0x70).word(14).rect(QdRect{0, 0, 5, 5}).point(1, 1); },
         }) {
        Bytes b = with(body);
        EXPECT_EQ(bitmap_rect(b), "4 2 16 5");
        EXPECT_EQ(mode_text(b), "nil");
    }
    // Everything else stops both, text first among them.
    for (uint16_t opcode : {0x10, 0x28, 0x80, 0xA2, 0x0100}) {
        Bytes b = with([opcode](PictBuilder& p) { p.op(opcode).word(0).word(0).word(0).word(0); });
        EXPECT_EQ(bitmap_rect(b), "0 0 30 20") << opcode;
        EXPECT_EQ(mode_text(b), "nil") << opcode;
    }
    // The header opcode: an extended one at 72 dots an inch goes for all; at
    // 144, set-picture-mode stops at it; one that is neither -1 nor -2 stops
    // the bitmap-rect walk.
    auto header = [&](uint16_t version_word, uint16_t resolution) {
        return with([=](PictBuilder& p) {
            p.op(0x0C00).word(version_word).word(0).word(resolution).word(0).word(resolution).word(0);
            p.rect(FRAME).word(0).word(0);
        });
    };
    Bytes at72 = header(0xFFFE, 72), at144 = header(0xFFFE, 144), other = header(0x0000, 72);
    EXPECT_EQ(bitmap_rect(at72), "4 2 16 5");
    EXPECT_EQ(mode_text(at144), "9");
    set_picture_mode(at72.data(), static_cast<uint32_t>(at72.size()), 36);
    EXPECT_EQ(mode_text(at72), "36");
    set_picture_mode(at144.data(), static_cast<uint32_t>(at144.size()), 36);
    EXPECT_EQ(mode_text(at144), "9");
    EXPECT_EQ(bitmap_rect(other), "0 0 30 20");
    EXPECT_EQ(mode_text(other), "9");
}

// One picture per opcode of the lists, with its data as the format gives
// it: each walk steps over it to the bit image behind.
TEST_F(BitImages, EveryOpcodeOfTheListsIsSteppedOver) {
    struct Data {
        uint16_t first, last;
        int length;  // fixed data bytes; -1 for a region, -2 a counted block, -3 a long comment, -4 text face
        bool all_walks;
    } lists[] = {
        {0x00, 0x00, 0, true},   {0x01, 0x01, -1, true},  {0x02, 0x02, 8, true},    {0x03, 0x03, 2, true},
        {0x04, 0x04, -4, true},  {0x05, 0x05, 2, true},   {0x06, 0x06, 4, true},    {0x07, 0x07, 4, true},
        {0x08, 0x08, 2, true},   {0x09, 0x0A, 8, true},   {0x0B, 0x0C, 4, true},    {0x0D, 0x0D, 2, true},
        {0x0E, 0x0F, 4, true},   {0x1A, 0x1B, 6, true},   {0x1E, 0x1E, 0, true},    {0x1F, 0x1F, 6, true},
        {0x20, 0x20, 8, true},   {0x21, 0x21, 4, true},   {0x22, 0x22, 6, true},    {0x23, 0x23, 2, true},
        {0x2C, 0x2F, -2, true},  {0x30, 0x34, 8, true},   {0x40, 0x42, 8, true},    {0x50, 0x54, 8, true},
        {0x68, 0x6C, 4, true},   {0xA0, 0xA0, 2, true},   {0xA1, 0xA1, -3, true},   {0x38, 0x3C, 0, false},
        {0x48, 0x4A, 0, false},  {0x58, 0x5C, 0, false},  {0x60, 0x64, 12, false},  {0x70, 0x71, -1, false},
    };
    for (const Data& d : lists) {
        for (uint16_t op = d.first; op <= d.last; ++op) {
            for (int version : {1, 2}) {
                PictBuilder p(version, FRAME);
                p.op(op);
                switch (d.length) {
                case -1: p.word(14).rect(QdRect{0, 0, 5, 5}).word(1).word(1); break;
                case -2: p.word(3).byte(1).byte(2).byte(3); if (version == 2) p.byte(0); break;
                case -3: p.word(100).word(3).byte(1).byte(2).byte(3); if (version == 2) p.byte(0); break;
                case -4: p.byte(1); if (version == 2) p.byte(0); break;
                default: for (int i = 0; i < d.length; ++i) p.byte(0);
                }
                append_bit_image(p, 0x98, pixmap(9));
                Bytes b = p.finish();
                std::string what = std::to_string(op) + ", version " + std::to_string(version);
                EXPECT_EQ(bitmap_rect(b), "4 2 16 5") << what;
                EXPECT_EQ(mode_text(b), d.all_walks ? "9" : "nil") << what;
            }
        }
    }
}

// The primitives read a picture from a pointer value of any kind.
TEST_F(BitImages, ThePrimitives) {
    PictBuilder p(2, FRAME);
    append_bit_image(p, 0x98, pixmap(36 | 0x40));
    Handle h = handle_of(p.finish());
    set_symbol_global_value(sym("pic"), make_plain_pointer(reinterpret_cast<void*>(h)));
    EXPECT_EQ(printed(eval_text("(get-picture-mode pic)")), "36");
    EXPECT_EQ(printed(eval_text("(get-picture-bitmap-rect pic)")), "(4 2 16 5)");
    EXPECT_EQ(printed(eval_text("(get-picture-bitmap-rect pic :width)")), "12");
    eval_text("(set-picture-mode pic 65537)");  // its low 16 bits
    EXPECT_EQ(printed(eval_text("(get-picture-mode pic)")), "1");
    set_symbol_global_value(sym("junk"), make_plain_pointer(reinterpret_cast<void*>(handle_of(Bytes(30, 1)))));
    EXPECT_EQ(printed(eval_text("(get-picture-mode junk)")), "(1)");
    for (const char* call : {"(get-picture-mode 'pic)", "(set-picture-mode 3 0)", "(get-picture-bitmap-rect \"x\")"}) {
        expect_error(2, [call] { eval_text(call); });
    }
    DisposeHandle(h);
}

// Pictures of every kind of bit image, cut and mutated, walked from a
// buffer that ends at a page no one may read or write: no read or write
// past it, no hang.
TEST_F(BitImages, DamagedPicturesAreWalkedWithinTheirBytes) {
    GuardedBuffer guarded(1 << 16);
    std::vector<Bytes> pictures;
    for (int version : {1, 2}) {
        PictBuilder p(version, FRAME);
        p.clip(QdRect{0, 0, 20, 30}).op(0xA1).word(100).word(4).word(1).word(2).shape(0x31, QdRect{0, 0, 5, 5});
        append_bit_image(p, 0x98, pixmap(36 | 0x40));
        append_bit_image(p, 0x90, bitmap(3));
        append_bit_image(p, 0x9A, direct(0));
        pictures.push_back(p.finish());
    }
    BitImageRecord wide = pixmap(0);
    wide.row_bytes = 260;
    wide.bounds = wide.source = wide.destination = QdRect{0, 0, 2, 260};
    wide.rows = {Bytes(260, 1), Bytes(260, 2)};
    PictBuilder w(2, FRAME);
    append_bit_image(w, 0x98, wide);
    pictures.push_back(w.finish());
    int walks = 0;
    for (const Bytes& picture : pictures) {
        for_each_damaged(picture, 300, [&](const Bytes& b, size_t size) {
            uint8_t* bytes = guarded.place(b.data(), size);
            picture_bitmap_rect(bytes, static_cast<uint32_t>(size));
            picture_mode(bytes, static_cast<uint32_t>(size));
            set_picture_mode(bytes, static_cast<uint32_t>(size), 36);
            ++walks;
        });
    }
    EXPECT_GT(walks, 0);
}
