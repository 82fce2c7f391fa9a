// Each picture made is answered as a pointer value of kind handle, which
// its caller owns; one that holds no handle (0) tells that nothing could
// be made.
#include "ui/controls/picture_making.h"

#include "core/current_object.h"
#include "core/errors.h"
#include "core/event_poll.h"
#include "core/handles.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "graphics/geometry.h"
#include "graphics/offscreen_world.h"
#include "graphics/pict/dib_picture.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/pict/picture_capture.h"
#include "library/classes.h"
#include "system/file_errors.h"
#include "system/file_layer.h"
#include "ui/controls/picture_object.h"
#include "ui/events/painting.h"
#include "ui/window/window_object.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

constexpr uint32_t BMP_FILE_HEADER = 14;
constexpr int32_t BMP_SMALLEST = 54;  // the file header and a 40-byte information header
constexpr uint16_t BMP_SIGNATURE = 0x4D42;  // "BM"
constexpr int16_t STANDARD_COLOURS = 501;  // the 'clut' of the offscreens pictures are rendered in

Value handle_value(Handle h) { return make_pointer_value(reinterpret_cast<void*>(h), PK_HANDLE); }

// An offscreen deleted when the scope ends.
class OwnedOffscreen {
public:
    explicit OwnedOffscreen(OffscreenWorld* o) : offscreen_(o) {}
    ~OwnedOffscreen() { delete_offscreen(offscreen_); }
    OwnedOffscreen(const OwnedOffscreen&) = delete;
    OwnedOffscreen& operator=(const OwnedOffscreen&) = delete;
    OffscreenWorld* get() const { return offscreen_; }

private:
    OffscreenWorld* offscreen_;
};

// From the screen when the view draws straight to it, else from the last
// offscreen of its chain, brought up to date first (which paints, and may
// destroy the view or drop its chain).
Value m_get_window_picture(Value rect_value) {
    WindowObject* w = window_of(self);
    RECT r = rect_from_value(rect_value);
    RootedValue answer(handle_value(0));
    Handle h = 0;
    {
        TreeWalk walk;
        EventsOff events_off;
        if (!w->offscreen_owner) {
            WindowFocus focus(w);
            h = capture_picture_handle(nullptr, r, false);
        } else {
            render_offscreen_updates(w);
            if (window_alive(w) && w->last_offscreen) {
                OffscreenFocus focus(w->last_offscreen, w);
                h = capture_picture_handle(w->last_offscreen, r, false);
            }
        }
    }
    cell_of(answer)->word1 = h;
    return answer;
}

// The rest of a .BMP file after its file header, when the header is a
// .BMP's, its size is the file's and the rest is a packed DIB whose
// parts all lie in it; else nil. The file and the handle are released on
// every path.
Value p_convert_bitmap_to_picture(Value pathname) {
    FileCloser file(open_file_by_pathname(pathname, 0, false));
    int32_t size = os_file_size_checked(file.get());
    if (size < BMP_SMALLEST) return nil;
    uint8_t header[BMP_FILE_HEADER];
    if (os_file_read_block(file.get(), header, BMP_FILE_HEADER) != BMP_FILE_HEADER) return nil;
    if (read_le16(header) != BMP_SIGNATURE || read_le32(header + 2) != static_cast<uint32_t>(size)) return nil;
    uint32_t length = static_cast<uint32_t>(size) - BMP_FILE_HEADER;
    OwnedHandle picture(NewHandle(length));
    if (!picture.get()) return nil;
    bool dib;
    {
        HandleLock lock(picture.get());
        PackedDib parts;
        dib = os_file_read_block(file.get(), lock.bytes(), length) == length &&
              read_packed_dib(lock.bytes(), length, parts);
    }
    if (!dib) return nil;
    RootedValue answer(handle_value(0));
    cell_of(answer)->word1 = picture.release();
    return answer;
}

// The picture drawn at its own size into an offscreen of the depth with
// the standard colours, for self (an opened window), and written as PICT
// data from the offscreen's pixels; the offscreen deleted and the port put
// back however it ends.
Value p_standardize_picture(Value picture, Value depth_value) {
    WindowObject* w = window_of(self);
    Handle h = picture_argument(picture);
    int16_t depth = static_cast<int16_t>(value_to_long(depth_value));
    RECT frame = get_picture_frame(h);
    RECT r{0, 0, frame.right - frame.left, frame.bottom - frame.top};
    RootedValue answer(handle_value(0));
    Handle made;
    {
        OwnedOffscreen o(offscreen_construct(r, depth, nullptr, 1, make_fixnum(STANDARD_COLOURS)));
        OffscreenFocus focus(o.get(), w);
        DrawPicture(h, &r);
        made = capture_picture_handle(o.get(), r, true);
    }
    cell_of(answer)->word1 = made;
    return answer;
}

}  // namespace

void register_picture_making(Value window_class) {
    register_method1(window_class, "get-window-picture", m_get_window_picture);
    register_subr1("convert-bitmap-to-picture", p_convert_bitmap_to_picture);
    register_subr2("standardize-picture", p_standardize_picture);
}

}  // namespace tolvar
