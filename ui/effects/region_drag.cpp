// The regions module: the region primitives, then the drag methods of
// windows.
#include "ui/effects/region_drag.h"

#include <new>

#include "core/current_object.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/rooted_value.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/offscreen_world.h"
#include "graphics/regions.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "ui/effects/moving_image.h"
#include "ui/events/event_pump.h"
#include "ui/events/painting.h"
#include "ui/modules.h"
#include "ui/window/invalidation.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/view_offscreens.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// The pump's mask while a drag starts: paints and activations only.
constexpr int32_t UPDATE_AND_ACTIVATE = 0x140;

// Every drag set up and not yet terminated.
DragRecord* live_drags = nullptr;

void free_offscreens(DragRecord& d) {
    if (d.image_offscreen) delete_offscreen(d.image_offscreen);
    if (d.background_offscreen) delete_offscreen(d.background_offscreen);
    d.image_offscreen = d.background_offscreen = nullptr;
}

void free_drag(DragRecord* d) {
    for (DragRecord** p = &live_drags; *p; p = &(*p)->next_live) {
        if (*p == d) {
            *p = d->next_live;
            break;
        }
    }
    free_offscreens(*d);
    delete d;
}

// A drag being set up: on any exit but commit, the record and its
// offscreens are freed, the region is the image's again as it was, and a
// dragged view that was hidden is shown (a throw out of that show is
// dropped: another is already on its way).
class PendingDrag {
public:
    explicit PendingDrag(DragRecord* d) : drag(d) {}
    ~PendingDrag() {
        if (!drag) return;
        if (hidden_view && window_alive(hidden_view) && !hidden_view->visible) {
            try {
                hidden_view->show();
            } catch (...) {
            }
        }
        if (drag->region) {
            OffsetRgn(drag->region, -region_offset.x, -region_offset.y);
            release_region(drag->region);
        }
        free_offscreens(*drag);
        delete drag;
    }
    PendingDrag(const PendingDrag&) = delete;
    PendingDrag& operator=(const PendingDrag&) = delete;
    DragRecord* commit() {
        DragRecord* d = drag;
        drag = nullptr;
        d->dragged_view = nullptr;
        d->next_live = live_drags;
        live_drags = d;
        return d;
    }

    DragRecord* drag;
    POINT region_offset{0, 0};
    WindowObject* hidden_view = nullptr;
};

// The gray frame of the region, 3 pixels wide and high, in exclusive-or:
// drawn twice it is gone.
void draw_outline(HRGN region) {
    HDC dc = current_port.dc;
    if (!dc) return;
    int mix = SetROP2(dc, R2_NOTXORPEN);
    FrameRgn(dc, region, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), 3, 3);
    SetROP2(dc, mix);
}

// The port on W, clipped to what of W shows.
class DragPort {
public:
    explicit DragPort(WindowObject* w) : focus_(w) { ClipRect(visible_window_rect(w)); }

private:
    WindowFocus focus_;
};

// Step 7 of setup for a picture: the image and the background saved, W
// (and the view) looked up again after each piece of language code.
void capture_picture(PendingDrag& pending, Value window_value, WindowObject* view) {
    DragRecord& d = *pending.drag;
    WindowObject* w = window_of(window_value);
    const RECT& s = d.start_image_rect;
    if (view) {
        d.image_offscreen = render_view_to_offscreen(d.image_frame, 0, view);
        w = window_of(window_value);
        if (!window_alive(view)) view = nullptr;
    } else {
        d.image_offscreen = render_view_to_offscreen(s, 0, nullptr);
        CopyBits(current_port.dc, nullptr, d.image_offscreen->own_dc, s, d.image_frame, SRCCOPY);
    }
    if (d.transfer_mode == TRANSFER_TRANSPARENT) make_offscreen_mask(d.image_offscreen);
    WindowObject* desk = blotter_window ? blotter_window : w;
    RECT visible = intersect_rect(map_rect_between_windows(w, desk, s),
                                  map_rect_between_windows(w, desk, visible_window_rect(w)));
    if (view && view->visible) {
        WindowObject* focus = get_focus_window();
        pending.hidden_view = view;
        view->hide();
        w = window_of(window_value);
        render_offscreen_updates(window_alive(view) ? view->system_window : w->system_window);
        w = window_of(window_value);
        d.background_offscreen = background_behind(w, visible, s);
        w = window_of(window_value);
        if (window_alive(view)) view->show();
        pending.hidden_view = nullptr;
        if (window_alive(focus) && get_focus_window() != focus) set_focus_window(focus);
        process_events(UPDATE_AND_ACTIVATE);
        w = window_of(window_value);
    } else {
        render_offscreen_updates(w->system_window);
        w = window_of(window_value);
        d.background_offscreen = background_behind(w, visible, s);
        w = window_of(window_value);
    }
    if (w->offscreen_owner && w->drawing_offscreen) {
        CopyBits(current_port.dc, nullptr, w->drawing_offscreen->own_dc, w->bounds,
                 map_rect_between_windows(w, w->offscreen_owner, w->bounds), SRCCOPY);
    }
}

// The point held in the limit rect and to the axis; false outside the
// slop rect. Along an axis the other coordinate is the last point's, or
// the start's while the last is the outside marker.
bool constrain(const DragRecord& d, POINT p, POINT& out) {
    if (!PtInRect(p, d.slop_rect)) return false;
    const RECT& limit = d.limit_rect;
    if (p.x < limit.left) p.x = limit.left;
    if (p.x > limit.right) p.x = limit.right;
    if (p.y < limit.top) p.y = limit.top;
    if (p.y > limit.bottom) p.y = limit.bottom;
    POINT held = is_outside_marker(d.last_point) ? d.start_point : d.last_point;
    if (d.axis == 1) p.y = held.y;
    else if (d.axis == 2) p.x = held.x;
    out = p;
    return true;
}

// A point argument, each coordinate cut to 16 bits.
POINT point_argument(Value v) {
    POINT p = point_from_value(v);
    return POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
}

Value m_drag_setup(Value region, Value start, Value, Value image, Value slop_is_limit, Value view, Value mode,
                   Value axis) {
    Value me = self;
    window_of(me);
    RootedValue drag(make_pointer_value(nullptr, PK_DRAG_INFO));
    uint32_t m = is_true_value(mode) ? static_cast<uint32_t>(value_to_long(mode)) : SRCCOPY;
    DragRecord* d = drag_setup_run(me, region, point_argument(start), is_true_value(image),
                                   is_true_value(slop_is_limit), view, m, short_coordinate(axis));
    cell_of(drag)->word1 = reinterpret_cast<uint32_t>(d);
    return drag;
}

Value m_drag_action(Value drag, Value point) {
    WindowObject* w = window_of(self);
    drag_action_run(w, drag_argument(drag), point_argument(point));
    return no_value;
}

Value m_drag_terminate(Value drag, Value point) {
    WindowObject* w = window_of(self);
    POINT offset;
    bool inside = drag_terminate_run(w, drag_argument(drag), point_argument(point), offset);
    cell_of(drag)->word1 = 0;
    return inside ? make_point_value(offset.x, offset.y) : nil;
}

}  // namespace

DragRecord* drag_argument(Value v) {
    if (tag_of(v) == T_POINTER && pointer_kind(v) == PK_DRAG_INFO) {
        auto* address = cell_data_pointer<DragRecord>(v);
        for (DragRecord* d = live_drags; d; d = d->next_live) {
            if (d == address) return d;
        }
    }
    raise_error(ERR_TYPE, v);
}

DragRecord* drag_setup_run(Value window_value, Value region_value, POINT start, bool image, bool slop_is_limit,
                           Value view_value, uint32_t mode, int16_t axis) {
    TreeWalk walk;
    auto* record = new (std::nothrow) DragRecord{};
    if (!record) raise_error(ERR_MEMORY, nil);
    PendingDrag pending(record);
    record->region = hold_region(region_value);
    process_events(UPDATE_AND_ACTIVATE);
    WindowObject* w = window_of(window_value);
    WindowObject* view = is_true_value(view_value) ? window_of(view_value) : nullptr;

    // The region comes in the root's coordinates; it and its box are W's.
    RECT s = region_bounds(record->region);
    if (root_window && w != root_window) {
        s = map_rect_between_windows(root_window, w, s);
        pending.region_offset = map_point_between_windows(root_window, w, POINT{0, 0});
        OffsetRgn(record->region, pending.region_offset.x, pending.region_offset.y);
    }
    record->start_point = start;
    record->image = image;
    record->dragged_view = view;
    record->transfer_mode = mode;
    record->axis = axis;
    record->start_image_rect = s;
    record->image_frame = rect_from_size(width_of_rect(s), height_of_rect(s));
    record->current_image_rect = s;
    RECT limit = offset_rect(union_rect(w->view_rect, w->virtual_rect), static_cast<int16_t>(-w->scroll_h),
                             static_cast<int16_t>(-w->scroll_v));
    record->slop_rect = slop_is_limit ? limit : w->bounds;
    // The limit on the mouse point that keeps the picture's box inside.
    if (w != blotter_window && w != root_window) {
        limit.left += start.x - s.left;
        limit.top += start.y - s.top;
        limit.right += start.x - s.right;
        limit.bottom += start.y - s.bottom;
    }
    record->limit_rect = limit;
    {
        DragPort port(w);
        if (image) capture_picture(pending, window_value, view);
        else draw_outline(record->region);
    }
    record->last_point = start;
    return pending.commit();
}

void drag_action_run(WindowObject* w, DragRecord* d, POINT p) {
    POINT q;
    if (!constrain(*d, p, q)) q = OUTSIDE_MARKER;
    if (EqualPt(q, d->last_point)) return;
    DragPort port(w);
    if (d->image) {
        d->current_image_rect = drag_move_image(w, d->image_offscreen, d->background_offscreen, d->start_image_rect,
                                                d->current_image_rect, d->start_point, q, d->last_point,
                                                d->transfer_mode);
    } else {
        draw_outline(d->region);
        OffsetRgn(d->region, q.x - d->last_point.x, q.y - d->last_point.y);
        draw_outline(d->region);
    }
    d->last_point = q;
}

bool drag_terminate_run(WindowObject* w, DragRecord* d, POINT p, POINT& offset) {
    POINT q;
    bool inside;
    {
        DragPort port(w);
        if (d->image) {
            if (w->offscreen_owner && w->drawing_offscreen) {
                CopyBits(d->background_offscreen->own_dc, nullptr, w->drawing_offscreen->own_dc, d->image_frame,
                         map_rect_between_windows(w, w->offscreen_owner, d->current_image_rect), SRCCOPY);
            }
            InvalRect(w, d->current_image_rect, false);
            free_offscreens(*d);
        } else {
            draw_outline(d->region);
        }
        inside = constrain(*d, p, q);
        if (d->image) InvalRect(w, region_bounds(d->region), true);
    }
    if (inside) {
        offset = POINT{static_cast<int16_t>(q.x - d->start_point.x), static_cast<int16_t>(q.y - d->start_point.y)};
    }
    dispose_region(d->region);
    free_drag(d);
    return inside;
}

void regions_module_init() {
    register_region_primitives();
    Value window = window_class();
    if (window == nil) return;
    register_method8(window, "drag-setup", m_drag_setup);
    register_method2(window, "drag-action", m_drag_action);
    register_method2(window, "drag-terminate", m_drag_terminate);
}

}  // namespace tolvar
