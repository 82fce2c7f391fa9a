// The picture objects module: obj-picture over PictureObject and its
// set-picture-cache; the methods that draw pictures into any window
// (draw-picture, draw-picture-in-rect); get-picture-rect; and, registered
// from their own files, the pictures made from views, files and other
// pictures (picture_making.cpp), the faces pictures (faces_pictures.cpp)
// and the bit images of pictures (picture_bit_images.cpp).
#include "core/current_object.h"
#include "core/errors.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "graphics/geometry.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "library/native_objects.h"
#include "ui/controls/faces_pictures.h"
#include "ui/controls/picture_bit_images.h"
#include "ui/controls/picture_making.h"
#include "ui/controls/picture_object.h"
#include "ui/modules.h"
#include "ui/window/offscreen_methods.h"
#include "ui/window/window_object.h"

namespace tolvar {

namespace {

Value picture_factory() { return make_native_object<PictureObject>(); }

// A scale's numerator or denominator: nil (or nothing) is 1, an integer
// its low 16 bits; anything else is error 2 with the value.
int16_t scale_argument(Value v) {
    if (!is_true_value(v)) return 1;
    return static_cast<int16_t>(value_to_long(v));
}

Value m_set_picture_cache(Value offscreen) {
    PictureObject* view = picture_view_of(self);
    if (offscreen != nil) offscreen_argument(offscreen);
    view->cache = offscreen;
    return no_value;
}

Value m_draw_picture(Value picture, Value point, Value numerator, Value denominator) {
    window_of(self);
    Handle h = picture_argument(picture);
    POINT at = point_from_value(point);
    int16_t n = scale_argument(numerator), d = scale_argument(denominator);
    draw_picture_scaled(h, static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), n, d);
    return no_value;
}

Value m_draw_picture_in_rect(Value picture, Value rect) {
    window_of(self);
    Handle h = picture_argument(picture);
    draw_picture_in_rect(h, rect_from_value(rect));
    return no_value;
}

Value p_get_picture_rect(Value picture, Value selector) {
    return rect_select(get_picture_frame(picture_argument(picture)), selector);
}

}  // namespace

void pictures_module_init() {
    picsym.auto_size = define_global("auto-size?", no_value);
    picsym.scale_to_fit = define_global("scale-to-fit?", no_value);
    picsym.content = define_global("content", no_value);
    picsym.picture_record = define_global("picture-record", no_value);
    picsym.picture_resource = define_global("picture-resource", no_value);
    picsym.real_pathname = define_global("real-pathname", no_value);
    Value window = window_class();
    Value c = make_language_class("obj-picture", reinterpret_cast<Factory>(picture_factory), window);
    register_method4(window, "draw-picture", m_draw_picture);
    register_method2(window, "draw-picture-in-rect", m_draw_picture_in_rect);
    register_picture_making(window);
    register_faces_methods(window);
    register_method1(c, "set-picture-cache", m_set_picture_cache);
    register_subr2("get-picture-rect", p_get_picture_rect);
    register_picture_bit_image_primitives();
}

}  // namespace tolvar
