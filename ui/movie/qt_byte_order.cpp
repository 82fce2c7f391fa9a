#include "ui/movie/qt_byte_order.h"

#include "core/value.h"

namespace tolvar {

namespace {

// The fields of the description, by offset and size; the name (50, 32
// bytes) is not swapped.
struct Field {
    uint8_t offset, size;
};
constexpr Field DESCRIPTION_FIELDS[] = {
    {0, 4},  {4, 4},  {8, 4},  {12, 2}, {14, 2}, {16, 2}, {18, 2}, {20, 4}, {24, 4}, {28, 4},
    {32, 2}, {34, 2}, {36, 4}, {40, 4}, {44, 4}, {48, 2}, {82, 2}, {84, 2},
};
constexpr size_t COLOUR_TABLE_ID = 84;
constexpr size_t TABLE_SEED = 86, TABLE_FLAGS = 90, TABLE_COUNT = 92, TABLE_ENTRIES = 94;
constexpr size_t ENTRY_SIZE = 8;

void swap_at(uint8_t* bytes, size_t size, size_t offset, size_t width) {
    if (offset > size || width > size - offset) return;
    uint8_t* p = bytes + offset;
    if (width == 4) {
        uint8_t a = p[0], b = p[1];
        p[0] = p[3], p[1] = p[2], p[2] = b, p[3] = a;
    } else {
        uint8_t a = p[0];
        p[0] = p[1], p[1] = a;
    }
}

}  // namespace

void swap_image_description(uint8_t* bytes, size_t size, int direction) {
    if (!bytes) return;
    for (const Field& f : DESCRIPTION_FIELDS) swap_at(bytes, size, f.offset, f.size);
    if (size < COLOUR_TABLE_ID + 2 || bytes[COLOUR_TABLE_ID] != 0 || bytes[COLOUR_TABLE_ID + 1] != 0) return;
    if (size == IMAGE_DESCRIPTION_SIZE) {
        bytes[COLOUR_TABLE_ID] = bytes[COLOUR_TABLE_ID + 1] = 0xFF;
        return;
    }
    uint32_t count = 0;
    bool counted = size >= TABLE_COUNT + 2;
    if (counted && direction == TO_BIG_ENDIAN) count = read_le16(bytes + TABLE_COUNT);
    swap_at(bytes, size, TABLE_SEED, 4);
    swap_at(bytes, size, TABLE_FLAGS, 2);
    swap_at(bytes, size, TABLE_COUNT, 2);
    if (!counted) return;
    if (direction != TO_BIG_ENDIAN) count = read_le16(bytes + TABLE_COUNT);
    size_t held = (size - TABLE_ENTRIES) / ENTRY_SIZE;
    size_t entries = count + 1 < held ? count + 1 : held;
    for (size_t e = 0; e < entries; ++e) {
        for (size_t v = 0; v < 4; ++v) swap_at(bytes, size, TABLE_ENTRIES + e * ENTRY_SIZE + v * 2, 2);
    }
}

void qt_swap_struct(int direction, qt::Handle description) {
    if (!description) return;
    qt::Size size = quicktime.get_handle_size(description);
    if (size <= 0) return;
    swap_image_description(reinterpret_cast<uint8_t*>(*description), static_cast<size_t>(size), direction);
}

void qt_swap_matrix(qt::MatrixRecord* matrix) {
    for (auto& row : matrix->matrix) {
        for (qt::Fixed& v : row) v = static_cast<qt::Fixed>(swap32(static_cast<uint32_t>(v)));
    }
}

}  // namespace tolvar
