// The read position over a picture's bytes and the mapping of its
// coordinates onto the destination rectangle: one global record shared by
// the interpreter and the pixel-map drawers, since one picture is drawn at
// a time.
//
// Every read is bounded by the end of the picture: a read that would pass
// it reads as 0, leaves the position at the end and marks the picture
// damaged, so that the drawing ends there.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

struct PictMapping {
    const uint8_t* start;     // the picture's first byte
    const uint8_t* position;  // the next byte to read
    const uint8_t* end;       // one past the last byte
    bool damaged;             // a read ran past the end, or a size was impossible
    // Per axis: the destination size over the picture size when they
    // differ, else 1 over 1.
    bool scaling;
    bool offsetting;  // the picture's top-left is not the destination's, or an Origin moved it
    int32_t h_numerator, h_denominator;
    int32_t v_numerator, v_denominator;
    int16_t origin_top, origin_left;  // the picture's top-left, moved by Origin opcodes
    int16_t destination_top, destination_left;
    // The mapped rect of the last rect-reading opcode, for the same-shape
    // opcodes; it survives from one drawing to the next.
    RECT last_rect;
};
extern PictMapping pict_mapping;

// Starts reading length bytes at bytes.
void start_pict_reading(const uint8_t* bytes, uint32_t length);
inline uint32_t pict_bytes_left() { return static_cast<uint32_t>(pict_mapping.end - pict_mapping.position); }
inline uint32_t pict_offset() { return static_cast<uint32_t>(pict_mapping.position - pict_mapping.start); }
// True when count more bytes are there; otherwise the picture is damaged.
bool pict_has(uint64_t count);
// Marks the picture damaged and answers false.
bool pict_damage();
// The next count bytes, the position moved past them; null (damage) when
// fewer are left.
const uint8_t* take_pict_bytes(uint64_t count);
bool skip_pict_bytes(uint64_t count);

uint8_t read_pict_byte();
uint16_t read_pict_word();
inline int16_t read_pict_short() { return static_cast<int16_t>(read_pict_word()); }
uint32_t read_pict_long();

// The scale of each axis from the picture's size to the destination's;
// false (nothing may be drawn) when the picture has no width or height.
bool set_pict_scale(int32_t picture_width, int32_t picture_height, const RECT& destination);

// A picture coordinate in destination coordinates, cut to 16 bits.
int16_t map_pict_v(int16_t v);
int16_t map_pict_h(int16_t h);
// Only the scale, no origin: the offsets of ShortLineFrom.
int32_t scale_pict_dv(int32_t dv);
int32_t scale_pict_dh(int32_t dh);

// A point record (v, h), mapped.
POINT read_pict_point();
// A rect record (top, left, bottom, right), mapped point by point.
RECT read_pict_rect();

}  // namespace tolvar
