#include "graphics/pict/pict_reader.h"

namespace tolvar {

PictReader::PictReader(const uint8_t* bytes, uint32_t length) : start(bytes), position(bytes), end(bytes + length) {}

bool PictReader::damage() {
    damaged = true;
    return false;
}

bool PictReader::has(uint64_t count) { return count <= bytes_left() || damage(); }

const uint8_t* PictReader::take(uint64_t count) {
    if (!has(count)) {
        position = end;
        return nullptr;
    }
    const uint8_t* p = position;
    position += count;
    return p;
}

uint8_t PictReader::read_byte() {
    const uint8_t* p = take(1);
    return p ? p[0] : 0;
}

uint16_t PictReader::read_word() {
    const uint8_t* p = take(2);
    return p ? static_cast<uint16_t>((p[0] << 8) | p[1]) : 0;
}

bool PictReader::set_scale(int32_t picture_width, int32_t picture_height, const RECT& destination) {
    if (picture_width <= 0 || picture_height <= 0) return false;
    int32_t width = destination.right - destination.left, height = destination.bottom - destination.top;
    h_numerator = h_denominator = v_numerator = v_denominator = 1;
    if (width != picture_width) h_numerator = width, h_denominator = picture_width;
    if (height != picture_height) v_numerator = height, v_denominator = picture_height;
    scaling = width != picture_width || height != picture_height;
    return true;
}

// The products are taken in 64 bits and the denominators are never 0, so
// no picture can make the mapping overflow.
static int16_t map_axis(const PictReader& in, int16_t c, int16_t origin, int16_t destination, int32_t numerator,
                        int32_t denominator) {
    if (in.scaling) return static_cast<int16_t>(int64_t(c - origin) * numerator / denominator + destination);
    if (in.offsetting) return static_cast<int16_t>(c - origin + destination);
    return c;
}

int16_t PictReader::map_v(int16_t v) const {
    return map_axis(*this, v, origin_top, destination_top, v_numerator, v_denominator);
}

int16_t PictReader::map_h(int16_t h) const {
    return map_axis(*this, h, origin_left, destination_left, h_numerator, h_denominator);
}

int32_t PictReader::scale_dv(int32_t dv) const {
    return static_cast<int32_t>(int64_t(dv) * v_numerator / v_denominator);
}

int32_t PictReader::scale_dh(int32_t dh) const {
    return static_cast<int32_t>(int64_t(dh) * h_numerator / h_denominator);
}

POINT PictReader::read_point() {
    int16_t v = read_short();
    int16_t h = read_short();
    return POINT{map_h(h), map_v(v)};
}

RECT PictReader::read_rect() {
    int16_t top = read_short(), left = read_short();
    int16_t bottom = read_short(), right = read_short();
    return RECT{map_h(left), map_v(top), map_h(right), map_v(bottom)};
}

}  // namespace tolvar
