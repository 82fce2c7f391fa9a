// The graphic object's colours and pens.
#include "graphics/graphic_object.h"

#include "core/errors.h"
#include "graphics/current_port.h"
#include "library/native_links.h"

namespace tolvar {

GraphicObject::GraphicObject() = default;

void GraphicObject::release_graphic_resources() {
    if (back_brush) DeleteObject(back_brush);
    back_brush = nullptr;
}

GraphicObject* port_of(Value language_object) {
    ObjectCore* object = object_to_cpp_object(language_object);
    if (!object->is_graphic()) raise_error(ERR_TYPE, language_object);
    return static_cast<GraphicObject*>(object);
}

void GraphicObject::select_port_pen() {
    HDC dc = current_port.dc;
    if (!dc) return;
    replace_port_pen(dc, pen);
}

void GraphicObject::RGBForeColor(const RGBColor& c) {
    fore_color = c;
    pen.lopnColor = rgb_color_to_colorref(c);
    select_port_pen();
    if (current_port.dc) SetTextColor(current_port.dc, pen.lopnColor);
}

void GraphicObject::RGBBackColor(const RGBColor& c) {
    back_color = c;
    if (current_port.dc) SetBkColor(current_port.dc, rgb_high_bytes(c));
    if (back_brush) DeleteObject(back_brush);
    back_brush = CreateSolidBrush(rgb_color_to_colorref(c));
}

void GraphicObject::PenSize(int16_t size) {
    int16_t d = static_cast<int16_t>(size / 2 - pen.lopnWidth.x / 2);
    if (d != 0) Move(d, d);
    pen.lopnWidth.x = size;
    pen.lopnWidth.y = size;
    select_port_pen();
}

void GraphicObject::PenMode(int16_t mode) {
    if (current_port.dc) SetROP2(current_port.dc, mode);
}

}  // namespace tolvar
