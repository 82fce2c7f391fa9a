#include "graphics/pict/pict_mapping.h"

namespace tolvar {

PictMapping pict_mapping = {};

void start_pict_reading(const uint8_t* bytes, uint32_t length) {
    pict_mapping.start = bytes;
    pict_mapping.position = bytes;
    pict_mapping.end = bytes + length;
    pict_mapping.damaged = false;
}

bool pict_damage() {
    pict_mapping.damaged = true;
    return false;
}

bool pict_has(uint64_t count) { return count <= pict_bytes_left() || pict_damage(); }

const uint8_t* take_pict_bytes(uint64_t count) {
    if (!pict_has(count)) {
        pict_mapping.position = pict_mapping.end;
        return nullptr;
    }
    const uint8_t* p = pict_mapping.position;
    pict_mapping.position += count;
    return p;
}

bool skip_pict_bytes(uint64_t count) { return take_pict_bytes(count) != nullptr; }

uint8_t read_pict_byte() {
    const uint8_t* p = take_pict_bytes(1);
    return p ? p[0] : 0;
}

uint16_t read_pict_word() {
    const uint8_t* p = take_pict_bytes(2);
    return p ? static_cast<uint16_t>((p[0] << 8) | p[1]) : 0;
}

uint32_t read_pict_long() {
    const uint8_t* p = take_pict_bytes(4);
    return p ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3] : 0;
}

bool set_pict_scale(int32_t picture_width, int32_t picture_height, const RECT& destination) {
    if (picture_width <= 0 || picture_height <= 0) return false;
    int32_t width = destination.right - destination.left, height = destination.bottom - destination.top;
    PictMapping& m = pict_mapping;
    m.h_numerator = m.h_denominator = m.v_numerator = m.v_denominator = 1;
    if (width != picture_width) m.h_numerator = width, m.h_denominator = picture_width;
    if (height != picture_height) m.v_numerator = height, m.v_denominator = picture_height;
    m.scaling = width != picture_width || height != picture_height;
    return true;
}

// The products are taken in 64 bits and the denominators are never 0, so
// no picture can make the mapping overflow.
static int16_t map_axis(int16_t c, int16_t origin, int16_t destination, int32_t numerator, int32_t denominator) {
    const PictMapping& m = pict_mapping;
    if (m.scaling) return static_cast<int16_t>(int64_t(c - origin) * numerator / denominator + destination);
    if (m.offsetting) return static_cast<int16_t>(c - origin + destination);
    return c;
}

int16_t map_pict_v(int16_t v) {
    const PictMapping& m = pict_mapping;
    return map_axis(v, m.origin_top, m.destination_top, m.v_numerator, m.v_denominator);
}

int16_t map_pict_h(int16_t h) {
    const PictMapping& m = pict_mapping;
    return map_axis(h, m.origin_left, m.destination_left, m.h_numerator, m.h_denominator);
}

int32_t scale_pict_dv(int32_t dv) {
    return static_cast<int32_t>(int64_t(dv) * pict_mapping.v_numerator / pict_mapping.v_denominator);
}

int32_t scale_pict_dh(int32_t dh) {
    return static_cast<int32_t>(int64_t(dh) * pict_mapping.h_numerator / pict_mapping.h_denominator);
}

POINT read_pict_point() {
    int16_t v = read_pict_short();
    int16_t h = read_pict_short();
    return POINT{map_pict_h(h), map_pict_v(v)};
}

RECT read_pict_rect() {
    int16_t top = read_pict_short(), left = read_pict_short();
    int16_t bottom = read_pict_short(), right = read_pict_short();
    return RECT{map_pict_h(left), map_pict_v(top), map_pict_h(right), map_pict_v(bottom)};
}

}  // namespace tolvar
