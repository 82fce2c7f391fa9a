#include "ui/window/window_port.h"

#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "graphics/clipping.h"
#include "graphics/offscreen_world.h"
#include "library/classes.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_tree.h"

namespace tolvar {

void focus_port(WindowObject* view, PortRecord& saved, WindowObject* relative, HandOver how) {
    POINT origin = view->origin_offset;
    for (const WindowObject* w = view->parent; w; w = w->parent) {
        origin.x += w->origin_offset.x;
        origin.y += w->origin_offset.y;
    }
    if (relative) {
        focus_borrowed_dc(view, saved, map_point_between_windows(view, relative, origin), how);
        return;
    }
    HWND source;
    bool whole = false;
    if (view == root_window || view == blotter_window) {
        if (view == blotter_window) origin = map_point_between_windows(view, root_window, origin);
        source = root_window ? root_window->hwnd : nullptr;
        whole = true;
    } else {
        WindowObject* system = view->system_window ? view->system_window : view;
        source = system->hwnd && view->hwnd ? system->hwnd : nullptr;
        origin = map_point_between_windows(view, system, origin);
    }
    focus_window_dc(view, saved, source, whole, origin, how);
}

void focus_window_offscreen(OffscreenWorld* offscreen, PortRecord& saved, WindowObject* view) {
    POINT origin{0, 0};
    GraphicObject* owner = offscreen->owner;
    if (view && owner && owner != view && owner->is_window()) {
        origin = map_point_between_windows(view, static_cast<WindowObject*>(owner), origin);
    }
    focus_offscreen_port(offscreen, saved, view, origin);
}

WindowFocus::WindowFocus(WindowObject* view, WindowObject* relative, HandOver focus, HandOver restore)
    : view_(view), restore_(restore) {
    focus_port(view, saved_, relative, focus);
}

WindowFocus::~WindowFocus() { restore_port(view_, saved_, restore_); }

OffscreenFocus::OffscreenFocus(OffscreenWorld* offscreen, WindowObject* view) : offscreen_(offscreen) {
    focus_window_offscreen(offscreen, saved_, view);
}

OffscreenFocus::~OffscreenFocus() { restore_port(offscreen_, saved_); }

// The view stays readable to the restore, even when the function destroys it.
Value run_with_drawing(WindowObject* view, Value function, bool use_offscreen) {
    TreeWalk walk;
    if (use_offscreen && !view->drawing_offscreen) use_offscreen = false;
    if (use_offscreen) {
        OffscreenFocus focus(view->drawing_offscreen, view);
        return apply_value(function);
    }
    if (!view->visible) raise_error(ERR_TYPE, view->language_object);
    WindowFocus focus(view);
    set_visible_clip(view, view->bounds, false, false);
    return apply_value(function);
}

Value run_with_system_drawing(WindowObject* view, Value function) {
    TreeWalk walk;
    WindowObject* system = view->system_window ? view->system_window : view;
    if (!system->visible) raise_error(ERR_TYPE, view->language_object);
    WindowFocus outer(system);
    WindowFocus inner(view, system);
    ClipRect(map_rect_between_windows(system, view, system->bounds));
    return apply_value(function);
}

static Value m_with_drawing(Value function, Value use_offscreen) {
    return run_with_drawing(window_of(self), function, is_true_value(use_offscreen));
}

static Value m_with_system_drawing(Value function) { return run_with_system_drawing(window_of(self), function); }

void register_window_port_methods(Value window_class) {
    register_method2(window_class, "with-drawing", m_with_drawing);
    register_method1(window_class, "with-system-drawing", m_with_system_drawing);
}

}  // namespace tolvar
