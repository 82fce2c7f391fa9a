#include "ui/window/hit_testing.h"

#include "core/current_object.h"
#include "core/eval.h"
#include "core/registration.h"
#include "graphics/geometry.h"
#include "graphics/polygons.h"
#include "library/classes.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

static int16_t click_tolerance() {
    if (!symbol_bound(wsym.thickness)) return 5;
    Value v = symbol_value(wsym.thickness);
    if (!is_fixnum(v)) return 5;
    int16_t t = static_cast<int16_t>(v & 0xFFFF);
    return t == 1 ? 2 : t;
}

bool point_in_click_zone(WindowObject* window, int16_t x, int16_t y) {
    int16_t tolerance = click_tolerance();
    if (window == blotter_window) return true;
    Value zone = window->click_zone;
    if (zone == nil) return PtInRect(POINT{x, y}, window->bounds);
    bool closed = window->close_flag;
    if (is_pair(zone) && is_fixnum(car(zone))) {
        RECT oval = rect_from_value(zone);
        return closed ? point_in_oval(x, y, oval) : point_on_oval(x, y, oval, tolerance);
    }
    if (is_pair(zone) && is_pair(cdr(zone)) && is_fixnum(car(cdr(zone)))) {
        return point_near_segment(POINT{x, y}, point_from_value(car(zone)), point_from_value(cdr(zone)), tolerance);
    }
    return closed ? point_in_polygon(x, y, zone) : point_on_polygon(x, y, zone, false, tolerance);
}

// A window destroyed by what the questions run is no answer.
WindowHit hit_test_window(WindowObject* window, int16_t x, int16_t y) {
    TreeWalk walk;
    const WindowHit none{nullptr, POINT{0, 0}};
    if (!is_true_value(send_to_object(window->language_object, wsym.point_in_click_zone, make_fixnum(x),
                                      make_fixnum(y))) ||
        !window_alive(window)) {
        return none;
    }
    for (WindowObject *c = window->first_child, *next; c && window_alive(window); c = next) {
        next = c->next_sibling;
        if (!c->visible) continue;
        POINT p = map_point_between_windows(window, c, POINT{x, y});
        WindowHit found = hit_test_window(c, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
        if (found.window) return found;
        if (window_alive(c)) next = c->next_sibling;
        if (window == blotter_window && root_window) {
            POINT in_root = map_point_between_windows(window, root_window, POINT{x, y});
            if (PtInRect(in_root, window_system_rect(c))) return none;
        }
    }
    const WindowHit self_hit{window, POINT{x, y}};
    if (!window_alive(window)) return none;
    if (window_handles_mouse(window)) return window_alive(window) ? self_hit : none;
    if (window->edit && is_true_value(value_in_object_context(window->language_object, wsym.editor_selectable))) {
        return self_hit;
    }
    return none;
}

static Value m_point_in_click_zone(Value x, Value y) {
    return truth(point_in_click_zone(window_of(self), short_coordinate(x), short_coordinate(y)));
}

static Value m_find_window(Value x, Value y) {
    POINT p = point_arguments(x, y);
    return window_language_object(window_hit_test(window_of(self), static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)));
}

void register_hit_testing_methods(Value window_class) {
    register_method2(window_class, "point-in-click-zone?", m_point_in_click_zone);
    register_method2(window_class, "find-window", m_find_window);
}

}  // namespace tolvar
