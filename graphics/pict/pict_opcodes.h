// The version of PICT data, and the opcodes the picture interpreter
// knows, with the form of each one's data. An opcode outside the table
// ends the drawing, as OpEndPic does: among them the text opcodes and, in
// version 2, every word above 0x00FF but the header opcode 0x0C00.
#pragma once

#include <cstdint>

namespace tolvar {

enum class PictData : uint8_t {
    end,           // OpEndPic, and every opcode the table does not list
    fixed,         // length bytes
    text_face,     // one byte in version 1, two in version 2
    region,        // a size word counting itself (10 or more), the bounding rect, the rest
    polygon,       // likewise, then (size - 10) / 4 points
    counted,       // a length word L, then L bytes (version 2: L rounded up to even)
    long_comment,  // a kind word, a length word L, then L bytes (rounded likewise)
    pixel_map,     // a bit image, read by the pixel-map drawers
};

struct PictOpcode {
    PictData data;
    uint8_t length;  // of fixed data
};

// The opcodes by name. The shape families run frame, paint, erase,
// invert, fill (the low three bits: PICT_VERB), each once with its rect and
// once, 8 above, on the same rect as the last.
constexpr uint16_t PICT_NOP = 0x00;
constexpr uint16_t PICT_CLIP = 0x01;
constexpr uint16_t PICT_BK_PAT = 0x02;
constexpr uint16_t PICT_TX_FONT = 0x03;
constexpr uint16_t PICT_TX_FACE = 0x04;
constexpr uint16_t PICT_TX_MODE = 0x05;
constexpr uint16_t PICT_SP_EXTRA = 0x06;
constexpr uint16_t PICT_PN_SIZE = 0x07;
constexpr uint16_t PICT_PN_MODE = 0x08;
constexpr uint16_t PICT_PN_PAT = 0x09;
constexpr uint16_t PICT_FILL_PAT = 0x0A;
constexpr uint16_t PICT_OV_SIZE = 0x0B;
constexpr uint16_t PICT_ORIGIN = 0x0C;
constexpr uint16_t PICT_TX_SIZE = 0x0D;
constexpr uint16_t PICT_FG_COLOR = 0x0E;
constexpr uint16_t PICT_BK_COLOR = 0x0F;
constexpr uint16_t PICT_TX_RATIO = 0x10;
constexpr uint16_t PICT_VERSION = 0x11;  // in the header only
constexpr uint16_t PICT_RGB_FG_COL = 0x1A;
constexpr uint16_t PICT_RGB_BK_COL = 0x1B;
constexpr uint16_t PICT_DEF_HILITE = 0x1E;
constexpr uint16_t PICT_OP_COLOR = 0x1F;
constexpr uint16_t PICT_LINE = 0x20;
constexpr uint16_t PICT_LINE_FROM = 0x21;
constexpr uint16_t PICT_SHORT_LINE = 0x22;
constexpr uint16_t PICT_SHORT_LINE_FROM = 0x23;
constexpr uint16_t PICT_RESERVED_2C = 0x2C;
constexpr uint16_t PICT_RESERVED_2F = 0x2F;
constexpr uint16_t PICT_FRAME_RECT = 0x30;
constexpr uint16_t PICT_FILL_RECT = 0x34;
constexpr uint16_t PICT_FRAME_SAME_RECT = 0x38;
constexpr uint16_t PICT_FILL_SAME_RECT = 0x3C;
constexpr uint16_t PICT_FRAME_RRECT = 0x40;
constexpr uint16_t PICT_ERASE_RRECT = 0x42;
constexpr uint16_t PICT_FRAME_SAME_RRECT = 0x48;
constexpr uint16_t PICT_ERASE_SAME_RRECT = 0x4A;
constexpr uint16_t PICT_FRAME_OVAL = 0x50;
constexpr uint16_t PICT_FILL_OVAL = 0x54;
constexpr uint16_t PICT_FRAME_SAME_OVAL = 0x58;
constexpr uint16_t PICT_FILL_SAME_OVAL = 0x5C;
constexpr uint16_t PICT_FRAME_ARC = 0x60;
constexpr uint16_t PICT_FILL_ARC = 0x64;
constexpr uint16_t PICT_FRAME_SAME_ARC = 0x68;
constexpr uint16_t PICT_FILL_SAME_ARC = 0x6C;
constexpr uint16_t PICT_FRAME_POLY = 0x70;
constexpr uint16_t PICT_PAINT_POLY = 0x71;
constexpr uint16_t PICT_FRAME_RGN = 0x80;
constexpr uint16_t PICT_FILL_RGN = 0x84;
constexpr uint16_t PICT_BITS_RECT = 0x90;
constexpr uint16_t PICT_PACK_BITS_RECT = 0x98;
constexpr uint16_t PICT_DIRECT_BITS_RECT = 0x9A;
constexpr uint16_t PICT_SHORT_COMMENT = 0xA0;
constexpr uint16_t PICT_LONG_COMMENT = 0xA1;
constexpr uint16_t PICT_END = 0x00FF;
constexpr uint16_t PICT_HEADER = 0x0C00;

constexpr uint16_t PICT_VERB = 0x07;

struct PictReader;

// The version of PICT data: 1 (bytes 10 and 11 are 0x11 0x01), 2 (bytes
// 10 to 13 are 0x00 0x11 0x02 0xFF), or 0 for neither.
int pict_version(const uint8_t* bytes, uint32_t length);
// The offset of the first opcode of a picture of that version.
constexpr uint32_t pict_first_opcode(int version) { return version == 2 ? 14 : 12; }

// The opcode's entry; version 2 opcodes are words.
PictOpcode pict_opcode(uint16_t opcode);

// The length of the opcode's data at the read position, the opcode itself
// read; -1 when the data cannot be there (a length that runs past the
// picture, a region or polygon smaller than its header), which damages the
// picture. Pixel maps measure themselves: 0.
int64_t pict_data_length(PictReader& in, PictOpcode entry, int version);

}  // namespace tolvar
