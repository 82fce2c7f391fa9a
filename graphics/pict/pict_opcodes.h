// The opcodes the picture interpreter knows, with the form of each one's
// data. An opcode outside the table ends the drawing, as OpEndPic does:
// among them the text opcodes and, in version 2, every word above 0x00FF
// but the header opcode 0x0C00.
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

constexpr uint16_t PICT_END = 0x00FF;
constexpr uint16_t PICT_HEADER = 0x0C00;

// The opcode's entry; version 2 opcodes are words.
PictOpcode pict_opcode(uint16_t opcode);

// The length of the opcode's data at the read position, the opcode itself
// read; -1 when the data cannot be there (a length that runs past the
// picture, a region or polygon smaller than its header), which damages the
// picture. Pixel maps measure themselves: 0.
int64_t pict_data_length(PictOpcode entry, int version);

}  // namespace tolvar
