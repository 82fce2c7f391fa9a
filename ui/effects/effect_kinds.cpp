// The generators of effects and the step of each kind. With the effect
// rect (L, T, R, B) of width Wd and height Ht, s the step drawn and c the
// step drawn before it, every distance is a share s / 256 of Wd or Ht,
// rounded toward zero and kept as a 16-bit number. To copy a part copies
// it, cut to the effect rect, from the offscreen to the same place of the
// port; an empty part copies nothing.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/current_object.h"
#include "core/errors.h"
#include "core/handles.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "library/classes.h"
#include "ui/effects/effect_kinds.h"
#include "ui/effects/effect_state.h"
#include "ui/events/scrolling.h"
#include "ui/window/window_object.h"

namespace tolvar {

namespace {

// Direction bits: 1 from the top, 2 from the bottom; 4 from the left, 8
// from the right.
constexpr int16_t FROM_TOP = 1, FROM_BOTTOM = 2, FROM_LEFT = 4, FROM_RIGHT = 8;

int32_t width_of(const EffectState& e) { return e.rect.right - e.rect.left; }
int32_t height_of(const EffectState& e) { return e.rect.bottom - e.rect.top; }
// k / 256 of the length, as a 16-bit number.
int16_t share(int32_t k, int32_t length) { return static_cast<int16_t>(int64_t(k) * length / 256); }

void copy_part(WindowObject* w, const EffectState& e, const RECT& part) {
    RECT r = intersect_rect(part, e.rect);
    if (!EmptyRect(r)) copy_offscreen_rect(w, r, r);
}

// A part of the picture copied to another place (stretched when the two
// sizes differ).
void copy_between(WindowObject* w, const EffectState& e, const RECT& source, const RECT& destination) {
    RECT from = intersect_rect(source, e.rect), to = intersect_rect(destination, e.rect);
    if (!EmptyRect(from) && !EmptyRect(to)) copy_offscreen_rect(w, from, to);
}

void scroll_port(const RECT& r, int32_t dx, int32_t dy) {
    if (current_port.dc && (dx || dy)) scroll_dc(current_port.dc, dx, dy, r);
}

// A generator's effect: orientation and rect from the arguments.
Value make_effect(WindowObject* w, Value orientation, Value rect, EffectStep step, int16_t shape = -1,
                  EffectShapeClip clip = nullptr) {
    EffectState* e = new_effect_state(w, short_coordinate(orientation), shape, effect_rect_argument(w, rect), step);
    e->shape_clip = clip;
    return make_effect_value(e);
}

// copy-mask: the rect through a shape growing with the steps.

// The triangle at a corner of the rect, a wide and b high.
HRGN corner_triangle(LONG x, LONG y, int32_t a, int32_t b) {
    POINT p[3] = {{x, y}, {x + a, y}, {x, y + b}};
    return CreatePolygonRgn(p, 3, ALTERNATE);
}

// The ellipse inscribed in the rect; none in an empty rect (GDI would
// still give it a pixel).
HRGN inscribed_ellipse(const RECT& r) {
    return EmptyRect(r) ? CreateRectRgn(0, 0, 0, 0) : CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
}

HRGN copy_mask_clip(const EffectState& e, int16_t s) {
    const RECT& r = e.rect;
    int32_t wd = width_of(e), ht = height_of(e);
    int16_t a = share(2 * s, wd), b = share(2 * s, ht);
    int16_t qw = share(256 - 2 * s, wd), qh = share(256 - 2 * s, ht);
    switch (e.shape) {
        case 0: return corner_triangle(r.left, r.top, a, b);
        case 1: return corner_triangle(r.right, r.top, -a, b);
        case 2: return corner_triangle(r.right, r.bottom, -a, -b);
        case 3: return corner_triangle(r.left, r.bottom, a, -b);
        case 4: return inscribed_ellipse(RECT{r.left + qw / 2, r.top + qh / 2, r.right - qw / 2, r.bottom - qh / 2});
        case 5: {
            HRGN whole = CreateRectRgnIndirect(&r);
            HRGN oval = inscribed_ellipse(RECT{r.left - qw / 2, r.top - qh / 2, r.right + qw / 2, r.bottom + qh / 2});
            CombineRgn(whole, whole, oval, RGN_DIFF);
            DeleteObject(oval);
            return whole;
        }
        default: return nullptr;
    }
}

void copy_mask_step(WindowObject* w, EffectState& e, int16_t) { copy_part(w, e, w->bounds); }

Value m_copy_mask(Value orientation, Value shape, Value rect) {
    WindowObject* w = window_of(self);
    return make_effect(w, orientation, rect, copy_mask_step, short_coordinate(shape), copy_mask_clip);
}

// blinds: line by line, in the order of the effect's table.

// The table's count and entries, unsigned 16-bit numbers (a rect of
// 16-bit coordinates is up to 65535 lines wide).
uint16_t table_word(Ptr table, int32_t i) {
    uint16_t n;
    std::memcpy(&n, table + 2 * i, 2);
    return n;
}
void set_table_word(Ptr table, int32_t i, int32_t v) {
    uint16_t x = static_cast<uint16_t>(v);
    std::memcpy(table + 2 * i, &x, 2);
}
int32_t table_count(Ptr table) { return table_word(table, 0); }
int32_t table_entry(Ptr table, int32_t i) { return table_word(table, i + 1); }

void blinds_step(WindowObject* w, EffectState& e, int16_t s) {
    if (!e.order_table) return;
    int32_t n = table_count(e.order_table);
    int32_t from = std::max<int32_t>(e.current_step * n / 256, 0), to = std::min<int32_t>(s * n / 256, n);
    const RECT& r = e.rect;
    for (int32_t i = from; i < to; ++i) {
        int32_t m = table_entry(e.order_table, i);
        copy_part(w, e, e.orientation == 0 ? RECT{r.left, r.top + m, r.right, r.top + m + 1}
                                           : RECT{r.left + m, r.top, r.left + m + 1, r.bottom});
    }
}

// n line numbers: for a stride of 0 or more, 0, stride, 2 stride ... below
// n, then the same from 1, from 2 ...; for a negative one, 0 to n - 1
// shuffled by the C library's rand.
Ptr blinds_table(int32_t n, int32_t stride) {
    n = std::max<int32_t>(n, 0);
    Ptr table = new_ptr_or_fail(static_cast<uint32_t>(2 * (n + 1)));
    auto set = [table](int32_t i, int32_t v) { set_table_word(table, i + 1, v); };
    set_table_word(table, 0, n);
    if (stride >= 0) {
        int32_t i = 0;
        for (int32_t start = 0; i < n; ++start) {
            for (int32_t v = start; v < n && i < n; v += stride) set(i++, v);
        }
    } else {
        for (int32_t i = 0; i < n; ++i) set(i, i);
        for (int32_t i = 0; i + 1 < n; ++i) {
            int32_t j = std::rand() % (n - i);
            int32_t a = table_entry(table, i), b = table_entry(table, j);
            set(i, b);
            set(j, a);
        }
    }
    return table;
}

Value m_blinds(Value direction, Value stride, Value rect) {
    WindowObject* w = window_of(self);
    RECT r = effect_rect_argument(w, rect);
    int16_t d = short_coordinate(direction);
    Ptr table = blinds_table(d == 0 ? r.bottom - r.top : r.right - r.left, short_coordinate(stride));
    EffectState* e;
    try {
        e = new_effect_state(w, d, -1, r, blinds_step);
    } catch (...) {
        DisposePtr(table);
        throw;
    }
    e->order_table = table;
    return make_effect_value(e);
}

// center-in: closing from the edges.
void center_in_step(WindowObject* w, EffectState& e, int16_t s) {
    const RECT& r = e.rect;
    int16_t o = e.orientation;
    if (o == 0 || o == 2) {
        int16_t d = share(s, height_of(e)) / 2;
        copy_part(w, e, RECT{r.left, r.top, r.right, r.top + d});
        copy_part(w, e, RECT{r.left, r.bottom - d, r.right, r.bottom});
    }
    if (o == 0 || o == 1) {
        int16_t d = share(s, width_of(e)) / 2;
        copy_part(w, e, RECT{r.left, r.top, r.left + d, r.bottom});
        copy_part(w, e, RECT{r.right - d, r.top, r.right, r.bottom});
    }
}

// The centred rect of center-out and the zooms at the step: each axis the
// orientation names grows from the centre; any other orientation gives
// the whole rect.
RECT centred_rect(const EffectState& e, int16_t s) {
    RECT c = e.rect;
    const RECT& r = e.rect;
    int16_t o = e.orientation;
    if (o == 0 || o == 2) {
        int16_t d = share(s, height_of(e));
        c.top = (r.top + r.bottom - d) / 2;
        c.bottom = (r.top + r.bottom + d) / 2;
    }
    if (o == 0 || o == 1) {
        int16_t d = share(s, width_of(e));
        c.left = (r.left + r.right - d) / 2;
        c.right = (r.left + r.right + d) / 2;
    }
    return c;
}

void center_out_step(WindowObject* w, EffectState& e, int16_t s) { copy_part(w, e, centred_rect(e, s)); }

// checkerboard: half the cells at the first drawing, the rest at the finish.
void checkerboard_step(WindowObject* w, EffectState& e, int16_t) {
    int32_t k = e.orientation;
    if (e.current_step != 0 || k <= 0) return;
    const RECT& r = e.rect;
    int32_t columns = (width_of(e) - 1 + k) / k, rows = (height_of(e) - 1 + k) / k;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = i % 2; j < columns; j += 2) {
            copy_part(w, e, RECT{r.left + j * k, r.top + i * k, r.left + (j + 1) * k, r.top + (i + 1) * k});
        }
    }
}

// cover-sides: the new picture slides in over the old.
void cover_sides_step(WindowObject* w, EffectState& e, int16_t s) {
    const RECT& r = e.rect;
    int16_t dv = share(s, height_of(e)), dh = share(s, width_of(e));
    RECT to = r, from = r;
    int16_t vertical = e.orientation & 3, horizontal = e.orientation & 12;
    if (vertical == FROM_TOP) {
        to.bottom = r.top + dv;
        from.top = r.bottom - dv;
    } else if (vertical == FROM_BOTTOM) {
        to.top = r.bottom - dv;
        from.bottom = r.top + dv;
    }
    if (horizontal == FROM_LEFT) {
        to.right = r.left + dh;
        from.left = r.right - dh;
    } else if (horizontal == FROM_RIGHT) {
        to.left = r.right - dh;
        from.right = r.left + dh;
    }
    copy_between(w, e, from, to);
}

// push-sides: the new picture slides in and pushes the old out.
void push_sides_step(WindowObject* w, EffectState& e, int16_t s) {
    const RECT& r = e.rect;
    int32_t c = e.current_step, ht = height_of(e), wd = width_of(e);
    int16_t a, b, d;
    switch (e.orientation) {
        case FROM_TOP:
            a = share(256 - s, ht), b = share(256 - c, ht), d = b - a;
            scroll_port(r, 0, d);
            copy_between(w, e, RECT{r.left, r.top + a, r.right, r.top + b}, RECT{r.left, r.top, r.right, r.top + d});
            break;
        case FROM_BOTTOM:
            a = share(c, ht), b = share(s, ht), d = b - a;
            scroll_port(r, 0, -d);
            copy_between(w, e, RECT{r.left, r.top + a, r.right, r.top + b},
                         RECT{r.left, r.bottom - d, r.right, r.bottom});
            break;
        case FROM_LEFT:
            a = share(256 - s, wd), b = share(256 - c, wd), d = b - a;
            scroll_port(r, d, 0);
            copy_between(w, e, RECT{r.left + a, r.top, r.left + b, r.bottom}, RECT{r.left, r.top, r.left + d, r.bottom});
            break;
        case FROM_RIGHT:
            a = share(c, wd), b = share(s, wd), d = b - a;
            scroll_port(r, -d, 0);
            copy_between(w, e, RECT{r.left + a, r.top, r.left + b, r.bottom},
                         RECT{r.right - d, r.top, r.right, r.bottom});
            break;
        default: copy_part(w, e, r);
    }
}

// reveal-sides: the old picture slides out and uncovers the new in place.
void reveal_sides_step(WindowObject* w, EffectState& e, int16_t s) {
    const RECT& r = e.rect;
    int16_t c = e.current_step;
    int16_t cv = share(c, height_of(e)), nv = share(s, height_of(e));
    int16_t ch = share(c, width_of(e)), nh = share(s, width_of(e));
    RECT scrolled = r, vertical = r, horizontal = r;
    int32_t dx = 0, dy = 0;
    int16_t from_v = e.orientation & 3, from_h = e.orientation & 12;
    if (from_v == FROM_TOP) {
        vertical.bottom = r.top + nv;
        scrolled.top = r.top + cv;
        dy = nv - cv;
    } else if (from_v == FROM_BOTTOM) {
        vertical.top = r.bottom - nv;
        scrolled.bottom = r.bottom - cv;
        dy = cv - nv;
    }
    if (from_h == FROM_LEFT) {
        horizontal.right = r.left + nh;
        scrolled.left = r.left + ch;
        dx = nh - ch;
    } else if (from_h == FROM_RIGHT) {
        horizontal.left = r.right - nh;
        scrolled.right = r.right - ch;
        dx = ch - nh;
    }
    if (!EmptyRect(scrolled)) scroll_port(scrolled, dx, dy);
    if (dx) copy_part(w, e, horizontal);
    if (dy) copy_part(w, e, vertical);
}

// wipe-sides: the new picture wiped in from a side, or a corner.
void wipe_sides_step(WindowObject* w, EffectState& e, int16_t s) {
    const RECT& r = e.rect;
    RECT part = r;
    int16_t from_v = e.orientation & 3, from_h = e.orientation & 12;
    if (from_v == FROM_TOP) part.bottom = r.top + share(s, height_of(e));
    else if (from_v == FROM_BOTTOM) part.top = r.bottom - share(s, height_of(e));
    if (from_h == FROM_LEFT) part.right = r.left + share(s, width_of(e));
    else if (from_h == FROM_RIGHT) part.left = r.right - share(s, width_of(e));
    copy_part(w, e, part);
}

// wipe-slash: two pieces whose corners travel along a diagonal, 4 pixels
// off it; every step between the last drawn and this one is copied.
void wipe_slash_step(WindowObject* w, EffectState& e, int16_t s) {
    const RECT& r = e.rect;
    for (int32_t k = e.current_step + 1; k <= s; ++k) {
        int32_t dv = share(k, height_of(e)) + 4, dh = share(k, width_of(e)) + 4;
        if (e.orientation == 1) {
            copy_part(w, e, RECT{r.left + dh, r.bottom - dv, r.right, r.bottom});
            copy_part(w, e, RECT{r.left, r.top, r.right - dh, r.top + dv});
        } else {
            copy_part(w, e, RECT{r.left, r.bottom - dv, r.right - dh, r.bottom});
            copy_part(w, e, RECT{r.left + dh, r.top, r.right, r.top + dv});
        }
    }
}

// zoom-out: the centre of the new picture magnified to fill the area;
// zoom-in: the whole new picture shrunk into the growing centre.
void zoom_step(WindowObject* w, EffectState& e, int16_t s, bool out) {
    RECT area = intersect_rect(w->bounds, e.rect);
    RECT centre = intersect_rect(centred_rect(e, s), area);
    if (EmptyRect(area) || EmptyRect(centre)) return;
    if (out) copy_offscreen_rect(w, centre, area);
    else copy_offscreen_rect(w, area, centre);
}
void zoom_out_step(WindowObject* w, EffectState& e, int16_t s) { zoom_step(w, e, s, true); }
void zoom_in_step(WindowObject* w, EffectState& e, int16_t s) { zoom_step(w, e, s, false); }

template <EffectStep step>
Value m_generator(Value orientation, Value rect) {
    return make_effect(window_of(self), orientation, rect, step);
}

}  // namespace

void register_effect_kind_methods(Value window_class) {
    register_method3(window_class, "copy-mask", m_copy_mask);
    register_method3(window_class, "blinds", m_blinds);
    register_method2(window_class, "center-in", m_generator<center_in_step>);
    register_method2(window_class, "center-out", m_generator<center_out_step>);
    register_method2(window_class, "checkerboard", m_generator<checkerboard_step>);
    register_method2(window_class, "cover-sides", m_generator<cover_sides_step>);
    register_method2(window_class, "push-sides", m_generator<push_sides_step>);
    register_method2(window_class, "reveal-sides", m_generator<reveal_sides_step>);
    register_method2(window_class, "wipe-sides", m_generator<wipe_sides_step>);
    register_method2(window_class, "wipe-slash", m_generator<wipe_slash_step>);
    register_method2(window_class, "zoom-out", m_generator<zoom_out_step>);
    register_method2(window_class, "zoom-in", m_generator<zoom_in_step>);
}

}  // namespace tolvar
