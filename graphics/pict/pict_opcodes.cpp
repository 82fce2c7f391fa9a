#include "graphics/pict/pict_opcodes.h"

#include <array>

#include "graphics/pict/pict_mapping.h"

namespace tolvar {

namespace {

struct Row {
    uint8_t first, last;
    PictData data;
    uint8_t length;
};

// The table by ranges; the same-shape opcodes (0x38 ... 0x6C) carry no
// rect and use the last one.
constexpr Row rows[] = {
    {0x00, 0x00, PictData::fixed, 0},        // NOP
    {0x01, 0x01, PictData::region, 0},       // Clip
    {0x02, 0x02, PictData::fixed, 8},        // BkPat
    {0x03, 0x03, PictData::fixed, 2},        // TxFont
    {0x04, 0x04, PictData::text_face, 0},    // TxFace
    {0x05, 0x05, PictData::fixed, 2},        // TxMode
    {0x06, 0x06, PictData::fixed, 4},        // SpExtra
    {0x07, 0x07, PictData::fixed, 4},        // PnSize
    {0x08, 0x08, PictData::fixed, 2},        // PnMode
    {0x09, 0x0A, PictData::fixed, 8},        // PnPat, FillPat
    {0x0B, 0x0C, PictData::fixed, 4},        // OvSize, Origin
    {0x0D, 0x0D, PictData::fixed, 2},        // TxSize
    {0x0E, 0x0F, PictData::fixed, 4},        // FgColor, BkColor
    {0x10, 0x10, PictData::fixed, 8},        // TxRatio
    {0x1A, 0x1B, PictData::fixed, 6},        // RGBFgCol, RGBBkCol
    {0x1E, 0x1E, PictData::fixed, 0},        // DefHilite
    {0x1F, 0x1F, PictData::fixed, 6},        // OpColor
    {0x20, 0x20, PictData::fixed, 8},        // Line
    {0x21, 0x21, PictData::fixed, 4},        // LineFrom
    {0x22, 0x22, PictData::fixed, 6},        // ShortLine
    {0x23, 0x23, PictData::fixed, 2},        // ShortLineFrom
    {0x2C, 0x2F, PictData::counted, 0},      // reserved, skipped
    {0x30, 0x34, PictData::fixed, 8},        // the rect family
    {0x38, 0x3C, PictData::fixed, 0},        // the same rect
    {0x40, 0x42, PictData::fixed, 8},        // frame, paint, erase RRect
    {0x48, 0x4A, PictData::fixed, 0},
    {0x50, 0x54, PictData::fixed, 8},        // the oval family
    {0x58, 0x5C, PictData::fixed, 0},
    {0x60, 0x64, PictData::fixed, 12},       // the arc family: rect, angles
    {0x68, 0x6C, PictData::fixed, 4},        // angles on the same rect
    {0x70, 0x71, PictData::polygon, 0},      // framePoly, paintPoly
    {0x80, 0x84, PictData::region, 0},       // the region family, skipped
    {0x90, 0x90, PictData::pixel_map, 0},    // BitsRect
    {0x98, 0x98, PictData::pixel_map, 0},    // PackBitsRect
    {0x9A, 0x9A, PictData::pixel_map, 0},    // DirectBitsRect
    {0xA0, 0xA0, PictData::fixed, 2},        // ShortComment
    {0xA1, 0xA1, PictData::long_comment, 0}, // LongComment
};

constexpr std::array<PictOpcode, 256> make_table() {
    std::array<PictOpcode, 256> table{};
    for (auto& entry : table) entry = PictOpcode{PictData::end, 0};
    for (const Row& r : rows) {
        for (int op = r.first; op <= r.last; ++op) table[op] = PictOpcode{r.data, r.length};
    }
    return table;
}

constexpr std::array<PictOpcode, 256> table = make_table();

int64_t even(int64_t n, int version) { return version == 2 ? (n + 1) & ~int64_t(1) : n; }

// The size word at the read position, which counts itself and the
// bounding rect; -1 when it is smaller than them.
int64_t shape_size() {
    if (!pict_has(2)) return -1;
    const uint8_t* p = pict_mapping.position;
    int64_t size = (p[0] << 8) | p[1];
    if (size < 10) return pict_damage(), -1;
    return size;
}

}  // namespace

PictOpcode pict_opcode(uint16_t opcode) {
    if (opcode == PICT_HEADER) return PictOpcode{PictData::fixed, 24};
    if (opcode > 0xFF) return PictOpcode{PictData::end, 0};
    return table[opcode];
}

int64_t pict_data_length(PictOpcode entry, int version) {
    const uint8_t* p = pict_mapping.position;
    switch (entry.data) {
    case PictData::end:
    case PictData::pixel_map: return 0;
    case PictData::fixed: return entry.length;
    case PictData::text_face: return version == 2 ? 2 : 1;
    case PictData::region:
    case PictData::polygon: return shape_size();
    case PictData::counted:
        if (!pict_has(2)) return -1;
        return 2 + even((p[0] << 8) | p[1], version);
    case PictData::long_comment:
        if (!pict_has(4)) return -1;
        return 4 + even((p[2] << 8) | p[3], version);
    }
    return -1;
}

}  // namespace tolvar
