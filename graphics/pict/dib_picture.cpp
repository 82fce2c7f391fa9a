#include "graphics/pict/dib_picture.h"

#include "core/value.h"

namespace tolvar {

constexpr uint32_t INFO_HEADER_SIZE = 40;

bool is_dib_picture(const uint8_t* data, uint32_t size) {
    if (!data || size < INFO_HEADER_SIZE) return false;
    return read_le32(data) == INFO_HEADER_SIZE && read_le16(data + 12) == 1 && read_le16(data + 14) <= 32;
}

}  // namespace tolvar
