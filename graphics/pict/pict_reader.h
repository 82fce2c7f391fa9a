// The reader of one picture's bytes: the bounded read position, and the
// mapping of the picture's coordinates onto the destination rectangle. The
// interpreter makes one for each drawing and hands it to the opcodes and
// the pixel-map drawers.
//
// Every read is bounded by the end of the picture: a read that would pass
// it reads as 0, leaves the position at the end and marks the picture
// damaged, so that the drawing ends there.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

struct PictReader {
    // Reads length bytes at bytes, with no scale and no offset.
    PictReader(const uint8_t* bytes, uint32_t length);

    const uint8_t* start;     // the picture's first byte
    const uint8_t* position;  // the next byte to read
    const uint8_t* end;       // one past the last byte
    bool damaged = false;     // a read ran past the end, or a size was impossible
    // Per axis: the destination size over the picture size when they
    // differ, else 1 over 1.
    bool scaling = false;
    bool offsetting = false;  // the picture's top-left is not the destination's, or an Origin moved it
    int32_t h_numerator = 1, h_denominator = 1;
    int32_t v_numerator = 1, v_denominator = 1;
    int16_t origin_top = 0, origin_left = 0;  // the picture's top-left, moved by Origin opcodes
    int16_t destination_top = 0, destination_left = 0;

    uint32_t bytes_left() const { return static_cast<uint32_t>(end - position); }
    uint32_t offset() const { return static_cast<uint32_t>(position - start); }
    // True when count more bytes are there; otherwise the picture is damaged.
    bool has(uint64_t count);
    // Marks the picture damaged and answers false.
    bool damage();
    // The next count bytes, the position moved past them; null (damage)
    // when fewer are left.
    const uint8_t* take(uint64_t count);
    bool skip(uint64_t count) { return take(count) != nullptr; }

    uint8_t read_byte();
    uint16_t read_word();
    int16_t read_short() { return static_cast<int16_t>(read_word()); }

    // The scale of each axis from the picture's size to the destination's;
    // false (nothing may be drawn) when the picture has no width or height.
    bool set_scale(int32_t picture_width, int32_t picture_height, const RECT& destination);

    // A picture coordinate in destination coordinates, cut to 16 bits.
    int16_t map_v(int16_t v) const;
    int16_t map_h(int16_t h) const;
    // Only the scale, no origin: the offsets of ShortLineFrom.
    int32_t scale_dv(int32_t dv) const;
    int32_t scale_dh(int32_t dh) const;

    // A point record (v, h), mapped.
    POINT read_point();
    // A rect record (top, left, bottom, right), mapped point by point.
    RECT read_rect();
};

}  // namespace tolvar
