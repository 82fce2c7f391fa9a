// PICT pictures for tests, written from the published format alone
// (nothing is shared with the code under test): versions 1 and 2, every
// opcode family, bit images at every depth with their own PackBits coder;
// and a snapshot of the DC state a drawing must leave as it found it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/handles.h"
#include "tests/support/resource_writer.h"
#include "tests/support/test_support.h"

namespace tolvar::test {

// QuickDraw's order: top, left, bottom, right.
struct QdRect {
    int16_t top, left, bottom, right;
};

class PictBuilder {
public:
    // Version 2 starts with a header opcode: version -1, or the extended
    // version -2 with the source rect when one is given.
    PictBuilder(int version, QdRect frame);
    PictBuilder(QdRect frame, QdRect source);

    // An opcode: one byte in version 1, a word (at an even offset) in
    // version 2.
    PictBuilder& op(uint16_t opcode);
    PictBuilder& byte(uint8_t b);
    PictBuilder& word(int w);
    PictBuilder& rect(QdRect r);
    PictBuilder& point(int16_t v, int16_t h);
    PictBuilder& append(const Bytes& b);
    // Shorthands of whole opcodes.
    PictBuilder& rgb_fore(uint16_t r, uint16_t g, uint16_t b);
    PictBuilder& rgb_back(uint16_t r, uint16_t g, uint16_t b);
    PictBuilder& shape(uint16_t opcode, QdRect r);
    PictBuilder& clip(QdRect r);
    PictBuilder& pattern(uint16_t opcode, const uint8_t bytes[8]);

    // OpEndPic, and picSize.
    Bytes finish();
    // The bytes so far, picSize set, no end.
    Bytes bytes() const;
    size_t size() const { return data_.size(); }
    int version() const { return version_; }

private:
    int version_;
    Bytes data_;
};

// A test coder of PackBits: runs of two or more equal items as repeats,
// of at most 128 items, or 129 with the flag 0x80 when allowed.
Bytes test_pack_bits(const Bytes& row, int item_size = 1, bool runs_of_129 = false);

// A bit image record and its rows, for BitsRect, PackBitsRect or
// DirectBitsRect.
struct BitImageRecord {
    bool pixmap = true;   // else a BitMap
    int row_bytes = 0;
    QdRect bounds{};
    int pack_type = 0;
    int pixel_size = 8;
    int cmp_count = 1, cmp_size = 8;
    std::vector<uint32_t> colours;  // 0xRRGGBB entries of the colour table (pixel sizes up to 8)
    QdRect source{}, destination{};
    uint16_t mode = 0;
    // Each row as the picture stores it before any packing.
    std::vector<Bytes> rows;
    bool packed = false;      // each row PackBits-coded after its count
    int item_size = 1;        // of the coding
    bool runs_of_129 = false;
};
void append_bit_image(PictBuilder& picture, uint16_t opcode, const BitImageRecord& image);
// A DirectBitsRect of 32,000 x 32,000 32-bit pixels (empty packed rows),
// whose DIB no memory holds.
void append_huge_bit_image(PictBuilder& picture);

// A version 2 picture of the frame holding one DirectBitsRect over it:
// width x height 32-bit pixels (0xRRGGBB, the top row first), stored
// plainly, drawn in the mode.
Bytes direct_pixels_picture(QdRect frame, int width, int height, const std::vector<uint32_t>& pixels,
                            uint16_t mode = 0);

// A PICT file: 512 bytes of header, then the picture.
Bytes pict_file(const Bytes& picture);

// What a drawing changes in a DC and must put back.
struct DcState {
    int rop2 = 0;
    Bytes clip;  // the clip region's data, empty for none
    HGDIOBJ pen = nullptr, brush = nullptr;
    COLORREF text = 0, background = 0;
    int stretch_mode = 0;
    POINT position{};
    bool operator==(const DcState& o) const;
};
DcState dc_state(HDC dc);
// The state is as it was but for the brush, which a drawing of PICT data
// leaves as the black pattern's.
bool state_put_back(const DcState& before, const DcState& after);

// A new handle holding the bytes.
Handle handle_of(const Bytes& bytes);

// The zones and the global patterns, which pictures draw with.
class PictureTest : public ZonesTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace tolvar::test
