#include "graphics/current_port.h"

#include "graphics/graphic_object.h"
#include "graphics/palette.h"

namespace tolvar {

PortRecord current_port = {};

void prepare_port_dc(GraphicObject* object) {
    HDC dc = current_port.dc;
    SetWindowOrgEx(dc, -current_port.origin_h, -current_port.origin_v, &current_port.saved_window_origin);
    select_application_palette(dc);
    SelectObject(dc, CreatePenIndirect(&object->pen));
    SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
    if (object->font) SelectObject(dc, object->font);
    SelectClipRgn(dc, nullptr);
}

static void give_back_dc() {
    ReleaseDC(current_port.dc_window, current_port.dc);
}

void release_port_dc(GraphicObject*) {
    HDC dc = current_port.dc;
    if (!dc) return;
    SetWindowOrgEx(dc, current_port.saved_window_origin.x, current_port.saved_window_origin.y, nullptr);
    DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectClipRgn(dc, nullptr);
    if (current_port.owns_dc) give_back_dc();
}

void leave_current_port(PortRecord& saved, bool keep_dc) {
    saved = current_port;
    bool given_back = false;
    if (current_port.dc) {
        if (current_port.port_object) saved.saved_fore_color = current_port.port_object->fore_color;
        uint8_t owns = current_port.owns_dc;
        if (keep_dc) current_port.owns_dc = 0;
        release_port_dc(current_port.drawable);
        current_port.owns_dc = owns;
        given_back = owns && !keep_dc;
    }
    current_port.saved_dc_given_back = given_back;
}

void focus_offscreen_port(GraphicObject* offscreen, PortRecord& saved, GraphicObject* view, POINT origin) {
    leave_current_port(saved, false);
    current_port.port_object = view;
    current_port.drawable = offscreen;
    current_port.owns_dc = 0;
    current_port.whole_window_dc = 0;
    current_port.dc_window = nullptr;
    current_port.dc = offscreen->own_dc;
    current_port.origin_h = origin.x;
    current_port.origin_v = origin.y;
    if (current_port.dc) prepare_port_dc(offscreen);
}

void restore_port(GraphicObject* left, PortRecord& saved) {
    release_port_dc(left);
    bool take_again = saved.owns_dc && current_port.saved_dc_given_back;
    current_port = saved;
    if (take_again) {
        // Never the whole screen: a record without a window gets no DC.
        HWND w = current_port.dc_window;
        current_port.dc = !w ? nullptr : current_port.whole_window_dc ? GetWindowDC(w) : GetDC(w);
        if (!current_port.dc) current_port.owns_dc = 0;
    }
    if (!current_port.dc) return;
    GraphicObject* restored = current_port.port_object ? current_port.port_object : current_port.drawable;
    if (restored) prepare_port_dc(restored);
    // The colour was saved only when the record had a port object.
    if (current_port.port_object && left) left->RGBForeColor(saved.saved_fore_color);
}

void release_current_port() {
    if (!current_port.owns_dc) return;
    if (current_port.dc) {
        DeleteObject(SelectObject(current_port.dc, GetStockObject(BLACK_PEN)));
        give_back_dc();
    }
    current_port.dc = nullptr;
    current_port.owns_dc = 0;
}

PortOnDc::PortOnDc(GraphicObject* object, HDC dc, POINT origin) : object_(object), dc_(dc), saved_(current_port) {
    // A port on the same DC already (a window printed inside with-printer)
    // gives its pen back now and is prepared again at the end, as a focus
    // leaves and restores it; else its pen would be lost under this one's.
    if (dc && current_port.dc == dc) {
        uint8_t owns = current_port.owns_dc;
        current_port.owns_dc = 0;
        release_port_dc(current_port.drawable);
        current_port.owns_dc = owns;
    }
    current_port.port_object = object;
    current_port.drawable = object;
    current_port.dc = dc;
    current_port.owns_dc = 0;
    current_port.whole_window_dc = 0;
    current_port.dc_window = nullptr;
    current_port.origin_h = origin.x;
    current_port.origin_v = origin.y;
    current_port.saved_dc_given_back = 0;
    if (dc) prepare_port_dc(object);
}

PortOnDc::~PortOnDc() {
    // The DC is forgotten when it was deleted meanwhile (a print job
    // aborted): a port kept on it forgets it too.
    bool forgotten = current_port.dc != dc_;
    release_port_dc(object_);
    current_port = saved_;
    if (!dc_ || current_port.dc != dc_) return;
    if (forgotten) {
        current_port.dc = nullptr;
        return;
    }
    GraphicObject* restored = current_port.port_object ? current_port.port_object : current_port.drawable;
    if (restored) prepare_port_dc(restored);
}

}  // namespace tolvar
