#include "graphics/pict/pict_opcodes.h"

#include <array>

#include "graphics/pict/pict_reader.h"

namespace tolvar {

namespace {

struct Row {
    uint8_t first, last;
    PictData data;
    uint8_t length;
};

// The table by ranges; the same-shape opcodes carry no rect and use the
// last one.
constexpr Row rows[] = {
    {PICT_NOP, PICT_NOP, PictData::fixed, 0},
    {PICT_CLIP, PICT_CLIP, PictData::region, 0},
    {PICT_BK_PAT, PICT_BK_PAT, PictData::fixed, 8},
    {PICT_TX_FONT, PICT_TX_FONT, PictData::fixed, 2},
    {PICT_TX_FACE, PICT_TX_FACE, PictData::text_face, 0},
    {PICT_TX_MODE, PICT_TX_MODE, PictData::fixed, 2},
    {PICT_SP_EXTRA, PICT_SP_EXTRA, PictData::fixed, 4},
    {PICT_PN_SIZE, PICT_PN_SIZE, PictData::fixed, 4},
    {PICT_PN_MODE, PICT_PN_MODE, PictData::fixed, 2},
    {PICT_PN_PAT, PICT_FILL_PAT, PictData::fixed, 8},
    {PICT_OV_SIZE, PICT_ORIGIN, PictData::fixed, 4},
    {PICT_TX_SIZE, PICT_TX_SIZE, PictData::fixed, 2},
    {PICT_FG_COLOR, PICT_BK_COLOR, PictData::fixed, 4},
    {PICT_TX_RATIO, PICT_TX_RATIO, PictData::fixed, 8},
    {PICT_RGB_FG_COL, PICT_RGB_BK_COL, PictData::fixed, 6},
    {PICT_DEF_HILITE, PICT_DEF_HILITE, PictData::fixed, 0},
    {PICT_OP_COLOR, PICT_OP_COLOR, PictData::fixed, 6},
    {PICT_LINE, PICT_LINE, PictData::fixed, 8},
    {PICT_LINE_FROM, PICT_LINE_FROM, PictData::fixed, 4},
    {PICT_SHORT_LINE, PICT_SHORT_LINE, PictData::fixed, 6},
    {PICT_SHORT_LINE_FROM, PICT_SHORT_LINE_FROM, PictData::fixed, 2},
    {PICT_RESERVED_2C, PICT_RESERVED_2F, PictData::counted, 0},  // skipped
    {PICT_FRAME_RECT, PICT_FILL_RECT, PictData::fixed, 8},
    {PICT_FRAME_SAME_RECT, PICT_FILL_SAME_RECT, PictData::fixed, 0},
    {PICT_FRAME_RRECT, PICT_ERASE_RRECT, PictData::fixed, 8},  // frame, paint, erase
    {PICT_FRAME_SAME_RRECT, PICT_ERASE_SAME_RRECT, PictData::fixed, 0},
    {PICT_FRAME_OVAL, PICT_FILL_OVAL, PictData::fixed, 8},
    {PICT_FRAME_SAME_OVAL, PICT_FILL_SAME_OVAL, PictData::fixed, 0},
    {PICT_FRAME_ARC, PICT_FILL_ARC, PictData::fixed, 12},  // the rect, the angles
    {PICT_FRAME_SAME_ARC, PICT_FILL_SAME_ARC, PictData::fixed, 4},  // the angles
    {PICT_FRAME_POLY, PICT_PAINT_POLY, PictData::polygon, 0},
    {PICT_FRAME_RGN, PICT_FILL_RGN, PictData::region, 0},  // skipped
    {PICT_BITS_RECT, PICT_BITS_RECT, PictData::pixel_map, 0},
    {PICT_PACK_BITS_RECT, PICT_PACK_BITS_RECT, PictData::pixel_map, 0},
    {PICT_DIRECT_BITS_RECT, PICT_DIRECT_BITS_RECT, PictData::pixel_map, 0},
    {PICT_SHORT_COMMENT, PICT_SHORT_COMMENT, PictData::fixed, 2},
    {PICT_LONG_COMMENT, PICT_LONG_COMMENT, PictData::long_comment, 0},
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
int64_t shape_size(PictReader& in) {
    if (!in.has(2)) return -1;
    const uint8_t* p = in.position;
    int64_t size = (p[0] << 8) | p[1];
    if (size < 10) return in.damage(), -1;
    return size;
}

}  // namespace

int pict_version(const uint8_t* bytes, uint32_t length) {
    if (length >= 12 && bytes[10] == 0x11 && bytes[11] == 0x01) return 1;
    if (length >= 14 && bytes[10] == 0x00 && bytes[11] == 0x11 && bytes[12] == 0x02 && bytes[13] == 0xFF) return 2;
    return 0;
}

PictOpcode pict_opcode(uint16_t opcode) {
    if (opcode == PICT_HEADER) return PictOpcode{PictData::fixed, 24};
    if (opcode > 0xFF) return PictOpcode{PictData::end, 0};
    return table[opcode];
}

int64_t pict_data_length(PictReader& in, PictOpcode entry, int version) {
    const uint8_t* p = in.position;
    switch (entry.data) {
    case PictData::end:
    case PictData::pixel_map: return 0;
    case PictData::fixed: return entry.length;
    case PictData::text_face: return version == 2 ? 2 : 1;
    case PictData::region:
    case PictData::polygon: return shape_size(in);
    case PictData::counted:
        if (!in.has(2)) return -1;
        return 2 + even((p[0] << 8) | p[1], version);
    case PictData::long_comment:
        if (!in.has(4)) return -1;
        return 4 + even((p[2] << 8) | p[3], version);
    }
    return -1;
}

}  // namespace tolvar
