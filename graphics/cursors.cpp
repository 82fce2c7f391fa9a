#include "graphics/cursors.h"

#include <vector>

#include "core/handles.h"
#include "core/host.h"
#include "graphics/private_messages.h"
#include "graphics/seams.h"
#include "system/resource_manager.h"

namespace tolvar {

namespace {

// The custom cursor made last and the number it was made for.
HCURSOR cached_cursor = nullptr;
int16_t cached_number = 0;

// Armed at start and after each WM_RESTORE_CURSOR: the next watch posts it.
bool watch_armed = true;

constexpr uint32_t CURS_BYTES = 68;

LPCSTR system_cursor(int16_t number) {
    switch (number) {
    case 0: return IDC_ARROW;
    case 1: return IDC_IBEAM;
    case 2: return IDC_CROSS;
    case 4: return IDC_WAIT;
    case 11: return IDC_SIZEWE;
    case 12: return IDC_SIZENS;
    case 13: return IDC_SIZENWSE;
    case 14: return IDC_SIZENESW;
    default: return nullptr;
    }
}

// The show count brought to 0 whatever it was.
void reset_show_count() {
    int count = ShowCursor(TRUE);
    while (count > 0) count = ShowCursor(FALSE);
    while (count < 0) count = ShowCursor(TRUE);
}

// A cursor of the system's size from the resource's bytes: the planes
// built row by row as Windows monochrome rows (rows of whole 16-bit words,
// leftmost pixel in the high bit), AND = not mask and XOR = data xor mask,
// the 16 x 16 pixels at the top left and every other pixel transparent
// (AND 1, XOR 0).
HCURSOR cursor_from_curs(const uint8_t* curs) {
    SIZE size = seam::cursor_size();
    if (size.cx <= 0 || size.cy <= 0 || size.cx > 256 || size.cy > 256) return nullptr;
    const int stride = (size.cx + 15) / 16 * 2;
    std::vector<uint8_t> and_plane(stride * size.cy, 0xFF), xor_plane(stride * size.cy, 0x00);
    const int rows = size.cy < 16 ? size.cy : 16;
    const int bytes = stride < 2 ? stride : 2;
    for (int y = 0; y < rows; ++y) {
        for (int b = 0; b < bytes; ++b) {
            uint8_t data = curs[2 * y + b], mask = curs[32 + 2 * y + b];
            // Pixels past the cursor's width stay transparent.
            uint8_t inside = 8 * b + 8 <= size.cx ? 0xFF : static_cast<uint8_t>(0xFF << (8 - (size.cx - 8 * b)));
            and_plane[y * stride + b] = static_cast<uint8_t>(~(mask & inside));
            xor_plane[y * stride + b] = static_cast<uint8_t>((data ^ mask) & inside);
        }
    }
    int16_t v = static_cast<int16_t>(read_be16(curs + 64)), h = static_cast<int16_t>(read_be16(curs + 66));
    return CreateCursor(static_cast<HINSTANCE>(app_instance), h, v, size.cx, size.cy, and_plane.data(),
                        xor_plane.data());
}

// The cursor of a 'CURS' resource; the arrow when there is none or it is
// too short; null when it cannot be made. custom tells which.
HCURSOR resource_cursor(int16_t number, bool& custom) {
    custom = false;
    Handle resource = GetResource(make_res_type("CURS"), number);
    if (resource && handle_is_empty(resource)) LoadResource(resource);
    if (!resource || handle_is_empty(resource) || GetHandleSize(resource) < static_cast<int32_t>(CURS_BYTES)) {
        return LoadCursorA(nullptr, IDC_ARROW);
    }
    HandleLock bytes(resource);
    custom = true;
    return cursor_from_curs(bytes.bytes());
}

}  // namespace

void set_cursor_by_id(int16_t number) {
    HCURSOR cursor;
    bool custom = false;
    if (LPCSTR name = system_cursor(number)) {
        if (number == 0) reset_show_count();
        cursor = LoadCursorA(nullptr, name);
    } else if (cached_cursor && cached_number == number) {
        cursor = cached_cursor;
        custom = true;
    } else {
        cursor = resource_cursor(number, custom);
    }
    // Nothing made: the screen and the cache stay as they are.
    if (!cursor) return;
    SetCursor(cursor);
    if (cached_cursor && cached_cursor != cursor) DestroyCursor(cached_cursor);
    cached_cursor = custom ? cursor : nullptr;
    cached_number = custom ? number : 0;
}

void show_arrow_cursor() { set_cursor_by_id(0); }

void show_watch_cursor() {
    set_cursor_by_id(4);
    if (watch_armed && frame_window) {
        watch_armed = false;
        PostMessageA(static_cast<HWND>(frame_window), WM_RESTORE_CURSOR, 0, 0);
    }
}

void end_watch_cursor() {
    watch_armed = true;
    show_arrow_cursor();
}

void show_cursor_once() { ShowCursor(TRUE); }
void hide_cursor_once() { ShowCursor(FALSE); }

void reset_cursor_state() {
    watch_armed = true;
    if (cached_cursor && GetCursor() != cached_cursor) DestroyCursor(cached_cursor);
    cached_cursor = nullptr;
    cached_number = 0;
}

}  // namespace tolvar
