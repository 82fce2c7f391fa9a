#include "graphics/pict/draw_picture.h"

#include "core/value.h"
#include "graphics/current_port.h"
#include "graphics/pict/dib_picture.h"
#include "graphics/pict/pict_interpreter.h"

namespace tolvar {

void DrawPicture(Handle picture, const RECT* destination) {
    HandleLock lock(picture);
    const uint8_t* bytes = lock.bytes();
    uint32_t length = static_cast<uint32_t>(GetHandleSize(picture));
    // A packed DIB or PICT data, as the bytes begin.
    if (is_dib_picture(bytes, length)) {
        if (current_port.dc) draw_dib_picture(current_port.dc, bytes, length, *destination);
    } else {
        pict_interpreter(bytes, length, *destination);
    }
}

RECT picture_frame_of(const uint8_t* bytes, uint32_t length) {
    if (is_dib_picture(bytes, length)) {
        int32_t width = static_cast<int32_t>(read_le32(bytes + 4));
        int64_t height = static_cast<int32_t>(read_le32(bytes + 8));
        return RECT{0, 0, width, static_cast<LONG>(height < 0 ? -height : height)};
    }
    if (!bytes || length < 10) return RECT{0, 0, 0, 0};
    auto field = [&](int at) { return static_cast<int16_t>(read_be16(bytes + at)); };
    return RECT{field(4), field(2), field(8), field(6)};
}

RECT get_picture_frame(Handle picture) {
    HandleLock lock(picture);
    return picture_frame_of(lock.bytes(), static_cast<uint32_t>(GetHandleSize(picture)));
}

void draw_picture_scaled(Handle picture, int16_t x, int16_t y, int16_t numerator, int16_t denominator) {
    if (denominator == 0) return;
    RECT frame = get_picture_frame(picture);
    int64_t right = int64_t(frame.right - frame.left) * numerator / denominator;
    int64_t bottom = int64_t(frame.bottom - frame.top) * numerator / denominator;
    RECT r{x, y, static_cast<LONG>(x + right), static_cast<LONG>(y + bottom)};
    DrawPicture(picture, &r);
}

}  // namespace tolvar
