#include "tests/support/graphics/pict_builder.h"

#include <cstring>

#include "graphics/patterns.h"

namespace tolvar::test {

PictBuilder::PictBuilder(int version, QdRect frame) : version_(version) {
    data_.assign(2, 0);
    rect(frame);
    if (version == 1) {
        data_.push_back(0x11);
        data_.push_back(0x01);
        return;
    }
    word(0x0011);
    word(0x02FF);
    word(0x0C00);
    // Version -1: a fixed-point bounding box, then 4 reserved bytes.
    word(0xFFFF);
    word(0xFFFF);
    for (int16_t c : {frame.left, frame.top, frame.right, frame.bottom}) {
        word(c);
        word(0);
    }
    word(0);
    word(0);
}

PictBuilder::PictBuilder(QdRect frame, QdRect source) : version_(2) {
    data_.assign(2, 0);
    rect(frame);
    word(0x0011);
    word(0x02FF);
    word(0x0C00);
    word(0xFFFE);
    word(0);
    word(0x0048);  // 72 dots per inch, fixed-point
    word(0);
    word(0x0048);
    word(0);
    rect(source);
    word(0);
    word(0);
}

PictBuilder& PictBuilder::op(uint16_t opcode) {
    if (version_ == 1) return byte(static_cast<uint8_t>(opcode));
    if (data_.size() % 2) data_.push_back(0);
    return word(opcode);
}

PictBuilder& PictBuilder::byte(uint8_t b) {
    data_.push_back(b);
    return *this;
}

PictBuilder& PictBuilder::word(int w) {
    data_.push_back(static_cast<uint8_t>(w >> 8));
    data_.push_back(static_cast<uint8_t>(w));
    return *this;
}

PictBuilder& PictBuilder::rect(QdRect r) { return word(r.top).word(r.left).word(r.bottom).word(r.right); }
PictBuilder& PictBuilder::point(int16_t v, int16_t h) { return word(v).word(h); }

PictBuilder& PictBuilder::append(const Bytes& b) {
    data_.insert(data_.end(), b.begin(), b.end());
    return *this;
}

PictBuilder& PictBuilder::rgb_fore(uint16_t r, uint16_t g, uint16_t b) { return op(0x1A).word(r).word(g).word(b); }
PictBuilder& PictBuilder::rgb_back(uint16_t r, uint16_t g, uint16_t b) { return op(0x1B).word(r).word(g).word(b); }
PictBuilder& PictBuilder::shape(uint16_t opcode, QdRect r) { return op(opcode).rect(r); }
PictBuilder& PictBuilder::clip(QdRect r) { return op(0x01).word(10).rect(r); }

PictBuilder& PictBuilder::pattern(uint16_t opcode, const uint8_t bytes[8]) {
    op(opcode);
    for (int i = 0; i < 8; ++i) byte(bytes[i]);
    return *this;
}

Bytes PictBuilder::bytes() const {
    Bytes out = data_;
    out[0] = static_cast<uint8_t>(out.size() >> 8);
    out[1] = static_cast<uint8_t>(out.size());
    return out;
}

Bytes PictBuilder::finish() {
    op(0x00FF);
    return bytes();
}

Bytes test_pack_bits(const Bytes& row, int item_size, bool runs_of_129) {
    Bytes out;
    size_t items = row.size() / item_size;
    auto item_equal = [&](size_t a, size_t b) {
        return std::memcmp(&row[a * item_size], &row[b * item_size], item_size) == 0;
    };
    size_t longest_run = runs_of_129 ? 129 : 128;
    size_t i = 0;
    while (i < items) {
        size_t run = 1;
        while (i + run < items && run < longest_run && item_equal(i, i + run)) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(257 - run));
            out.insert(out.end(), row.begin() + i * item_size, row.begin() + (i + 1) * item_size);
            i += run;
            continue;
        }
        size_t literal = 1;
        while (i + literal < items && literal < 128 && !(i + literal + 1 < items && item_equal(i + literal, i + literal + 1)))
            ++literal;
        out.push_back(static_cast<uint8_t>(literal - 1));
        out.insert(out.end(), row.begin() + i * item_size, row.begin() + (i + literal) * item_size);
        i += literal;
    }
    return out;
}

void append_bit_image(PictBuilder& p, uint16_t opcode, const BitImageRecord& image) {
    p.op(opcode);
    if (opcode == 0x9A || opcode == 0x9B) p.word(0).word(0xFF);  // base address
    p.word(image.row_bytes | (image.pixmap ? 0x8000 : 0));
    p.rect(image.bounds);
    if (image.pixmap) {
        p.word(0).word(image.pack_type).word(0).word(0);
        p.word(0x48).word(0).word(0x48).word(0);
        p.word(image.pixel_size > 8 ? 16 : 0).word(image.pixel_size).word(image.cmp_count).word(image.cmp_size);
        p.word(0).word(0).word(0).word(0).word(0).word(0);
        if (image.pixel_size <= 8) {
            p.word(0).word(0).word(0).word(static_cast<int>(image.colours.size()) - 1);
            for (size_t i = 0; i < image.colours.size(); ++i) {
                uint32_t c = image.colours[i];
                p.word(static_cast<int>(i)).word(((c >> 16) & 0xFF) * 257).word(((c >> 8) & 0xFF) * 257).word((c & 0xFF) * 257);
            }
        }
    }
    p.rect(image.source).rect(image.destination).word(image.mode);
    for (const Bytes& row : image.rows) {
        if (!image.packed) {
            p.append(row);
            continue;
        }
        Bytes packed = test_pack_bits(row, image.item_size, image.runs_of_129);
        if (image.row_bytes > 250) p.word(static_cast<int>(packed.size()));
        else p.byte(static_cast<uint8_t>(packed.size()));
        p.append(packed);
    }
}

void append_huge_bit_image(PictBuilder& picture) {
    BitImageRecord image;
    image.row_bytes = 4 * 32000;
    image.bounds = image.source = image.destination = QdRect{0, 0, 32000, 32000};
    image.pack_type = 4, image.pixel_size = 32, image.cmp_count = 3;
    append_bit_image(picture, 0x9A, image);
    for (int row = 0; row < 32000; ++row) picture.word(0);
}

Bytes direct_pixels_picture(QdRect frame, int width, int height, const std::vector<uint32_t>& pixels, uint16_t mode) {
    PictBuilder p(2, frame);
    BitImageRecord image;
    image.row_bytes = width * 4;
    image.bounds = image.source = QdRect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    image.destination = frame;
    image.pack_type = 1, image.pixel_size = 32, image.cmp_count = 3;
    image.mode = mode;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            uint32_t c = pixels[size_t(y) * width + x];
            row.insert(row.end(), {0, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
        image.rows.push_back(row);
    }
    append_bit_image(p, 0x9A, image);
    return p.finish();
}

Bytes pict_file(const Bytes& picture) {
    Bytes file(512, 0);
    file.insert(file.end(), picture.begin(), picture.end());
    return file;
}

bool DcState::operator==(const DcState& o) const {
    return rop2 == o.rop2 && clip == o.clip && pen == o.pen && brush == o.brush && text == o.text &&
           background == o.background && stretch_mode == o.stretch_mode && position.x == o.position.x &&
           position.y == o.position.y;
}

DcState dc_state(HDC dc) {
    DcState s;
    s.rop2 = GetROP2(dc);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc, region) == 1) {
        DWORD size = GetRegionData(region, 0, nullptr);
        s.clip.resize(size);
        GetRegionData(region, size, reinterpret_cast<RGNDATA*>(s.clip.data()));
    }
    DeleteObject(region);
    s.pen = GetCurrentObject(dc, OBJ_PEN);
    s.brush = GetCurrentObject(dc, OBJ_BRUSH);
    s.text = GetTextColor(dc);
    s.background = GetBkColor(dc);
    s.stretch_mode = GetStretchBltMode(dc);
    GetCurrentPositionEx(dc, &s.position);
    return s;
}

bool state_put_back(const DcState& before, const DcState& after) {
    DcState expected = before;
    if (after.brush == black_pattern->brush) expected.brush = after.brush;
    return after == expected;
}

Handle handle_of(const Bytes& bytes) {
    Handle h = NewHandle(static_cast<uint32_t>(bytes.size()));
    HandleLock lock(h);
    std::memcpy(lock.bytes(), bytes.data(), bytes.size());
    return h;
}

void PictureTest::SetUp() {
    ZonesTest::SetUp();
    make_global_patterns();
}

void PictureTest::TearDown() {
    dispose_global_patterns();
    ZonesTest::TearDown();
}

}  // namespace tolvar::test
