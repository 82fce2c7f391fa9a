// The region primitives: QuickDraw's region calls over GDI regions, with
// the destination last except in copyrgn. Every primitive refuses a value
// that holds no live region (error 2 with it).
#include <windows.h>

#include "core/registration.h"
#include "graphics/geometry.h"
#include "graphics/regions.h"

namespace tolvar {

static Value p_newrgn() { return make_region_value(CreateRectRgn(0, 0, 0, 0)); }

static Value p_disposergn(Value region) {
    dispose_region_value(region);
    return no_value;
}

static Value p_copyrgn(Value destination, Value source) {
    HRGN to = region_from_value(destination);
    CombineRgn(to, region_from_value(source), nullptr, RGN_COPY);
    return no_value;
}

static Value p_setemptyrgn(Value region) {
    SetRectRgn(region_from_value(region), 0, 0, 0, 0);
    return no_value;
}

static Value p_setrectrgn(Value region, Value left, Value top, Value right, Value bottom) {
    HRGN r = region_from_value(region);
    SetRectRgn(r, short_coordinate(left), short_coordinate(top), short_coordinate(right), short_coordinate(bottom));
    return no_value;
}

static Value p_rect_rgn(Value region, Value rect) {
    set_rect_region(region_from_value(region), rect_from_value(rect));
    return no_value;
}

static Value p_offsetrgn(Value region, Value dh, Value dv) {
    OffsetRgn(region_from_value(region), short_coordinate(dh), short_coordinate(dv));
    return no_value;
}

static void combine(Value a, Value b, Value destination, int mode) {
    HRGN first = region_from_value(a), second = region_from_value(b);
    CombineRgn(region_from_value(destination), first, second, mode);
}

static Value p_sectrgn(Value a, Value b, Value destination) {
    combine(a, b, destination, RGN_AND);
    return no_value;
}

static Value p_unionrgn(Value a, Value b, Value destination) {
    combine(a, b, destination, RGN_OR);
    return no_value;
}

static Value p_diffrgn(Value a, Value b, Value destination) {
    combine(a, b, destination, RGN_DIFF);
    return no_value;
}

static Value p_xorrgn(Value a, Value b, Value destination) {
    combine(a, b, destination, RGN_XOR);
    return no_value;
}

static Value p_rect_in_rgn(Value rect, Value region) {
    RECT r = rect_from_value(rect);
    return truth(RectInRegion(region_from_value(region), &r));
}

static Value p_equalrgn(Value a, Value b) {
    HRGN first = region_from_value(a);
    return truth(EqualRgn(first, region_from_value(b)));
}

static Value p_emptyrgn(Value region) { return truth(region_is_empty(region_from_value(region))); }

static Value p_create_oval_rgn(Value rect) {
    RECT r = rect_from_value(rect);
    return make_region_value(CreateEllipticRgnIndirect(&r));
}

static Value p_get_rgn_rect(Value region, Value selector) {
    return rect_select(region_bounds(region_from_value(region)), selector);
}

void register_region_primitives() {
    register_subr0("newrgn", p_newrgn);
    register_subr1("disposergn", p_disposergn);
    register_subr2("copyrgn", p_copyrgn);
    register_subr1("setemptyrgn", p_setemptyrgn);
    register_subr5("setrectrgn", p_setrectrgn);
    register_subr2("rect-rgn", p_rect_rgn);
    register_subr3("offsetrgn", p_offsetrgn);
    register_subr3("sectrgn", p_sectrgn);
    register_subr3("unionrgn", p_unionrgn);
    register_subr3("diffrgn", p_diffrgn);
    register_subr3("xorrgn", p_xorrgn);
    register_subr2("rect-in-rgn?", p_rect_in_rgn);
    register_subr2("equalrgn", p_equalrgn);
    register_subr1("emptyrgn", p_emptyrgn);
    register_subr1("create-oval-rgn", p_create_oval_rgn);
    register_subr2("get-rgn-rect", p_get_rgn_rect);
}

}  // namespace tolvar
