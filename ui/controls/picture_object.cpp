#include "ui/controls/picture_object.h"

#include "core/collector.h"
#include "core/eval.h"
#include "core/rooted_value.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/offscreen_world.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/pict/pict_files.h"
#include "library/native_links.h"
#include "system/database_records.h"
#include "system/pathnames.h"
#include "system/resource_manager.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_tree.h"

namespace tolvar {

PictureSymbols picsym;

PictureObject* picture_view_of(Value language_object) {
    ObjectCore* native = object_to_cpp_object(language_object);
    if (!native->is_picture()) raise_error(ERR_TYPE, language_object);
    return static_cast<PictureObject*>(native);
}

Handle picture_argument(Value v) {
    if (tag_of(v) != T_POINTER) raise_error(ERR_TYPE, v);
    return cell_data_word(v);
}

void PictureObject::mark() {
    WindowObject::mark();
    gc_mark(cache);
}

void PictureObject::open() {
    cache = nil;
    WindowObject::open();
}

OffscreenWorld* PictureObject::cached_offscreen() const {
    return cache == nil ? nullptr : cell_data_pointer<OffscreenWorld>(cache);
}

namespace {

bool is_set(Value v) { return is_true_value(v); }

// The handle of a slot's picture value; none for a value that is no
// pointer value, which draws nothing.
bool slot_picture(Value v, Handle& h) {
    if (tag_of(v) != T_POINTER) return false;
    h = cell_data_word(v);
    return true;
}

}  // namespace

// The slots are read as values in self, which is the view's language
// object while it paints.
void PictureObject::paint() {
    if (OffscreenWorld* o = cached_offscreen()) {
        if (current_port.dc && o->own_dc) {
            CopyBits(o->own_dc, o->mask, current_port.dc, o->bounds, o->bounds, get_transfer_mode());
        }
        return;
    }
    int16_t fw = window_frame_width(this);
    if (!window_alive(this)) return;
    const bool fit = is_set(symbol_value(picsym.scale_to_fit)) && !is_set(symbol_value(picsym.auto_size));
    const int16_t x = static_cast<int16_t>(fw - scroll_h), y = static_cast<int16_t>(fw - scroll_v);
    RootedValue content(symbol_value(picsym.content));
    RootedValue record(symbol_value(picsym.picture_record));
    RootedValue resource(symbol_value(picsym.picture_resource));
    Handle h = 0;
    if (is_set(content) || is_set(record) || is_set(resource)) {
        if (is_set(content)) {
            if (!slot_picture(content, h)) return;
        } else if (is_set(record)) {
            if (!slot_picture(record, h)) return;
            load_record_handle(h);
        } else {
            if (!slot_picture(resource, h)) return;
            LoadResource(h);
        }
        if (fit) draw_picture_in_rect(h, view_rect);
        else draw_picture_scaled(h, x, y, 1, 1);
        return;
    }
    RootedValue pathname(symbol_value(picsym.real_pathname));
    if (is_set(pathname)) {
        if (fit) {
            draw_pict_file(pathname_to_os_path(pathname), view_rect);
        } else {
            RECT frame = read_pict_file_frame(pathname);
            RECT at{x, y, x + (frame.right - frame.left), y + (frame.bottom - frame.top)};
            draw_pict_file(pathname_to_os_path(pathname), at);
        }
        return;
    }
    if (opaque && !erase) fill_rect_with_color(view_rect, color);
}

}  // namespace tolvar
