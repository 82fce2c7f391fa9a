#include "ui/window/view_offscreens.h"

#include "core/value.h"
#include "graphics/current_port.h"
#include "graphics/offscreen_world.h"
#include "ui/events/painting.h"
#include "ui/window/invalidation.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_object.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// The view drawn at an origin offset on the offscreen's DC for the life of
// a scope; the offset and the whole port record are put back after.
class ViewOnOffscreen {
public:
    ViewOnOffscreen(WindowObject* view, OffscreenWorld* o, POINT origin_offset)
        : view_(view), kept_offset_(view->origin_offset), port_(view, o->own_dc) {
        view->origin_offset = origin_offset;
    }
    ~ViewOnOffscreen() { view_->origin_offset = kept_offset_; }
    ViewOnOffscreen(const ViewOnOffscreen&) = delete;
    ViewOnOffscreen& operator=(const ViewOnOffscreen&) = delete;

private:
    WindowObject* view_;
    POINT kept_offset_;
    PortOnDc port_;
};

}  // namespace

OffscreenWorld* render_view_to_offscreen(const RECT& rect, int16_t depth, WindowObject* view) {
    RECT r{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    OffscreenWorld* o = offscreen_construct(r, depth, nullptr, 1, nil);
    if (!view) return o;
    TreeWalk walk;
    try {
        render_offscreen_updates(view);
        POINT offset{static_cast<int16_t>(-rect.left), static_cast<int16_t>(-rect.top)};
        ViewOnOffscreen drawing(view, o, offset);
        // A view that shows what lies behind it is drawn window by window,
        // its own offscreens not copied.
        bool direct = !window_covers(view) && view->offscreen_owner != view;
        redraw_window_rect(view, rect, direct, view);
    } catch (...) {
        delete_offscreen(o);
        throw;
    }
    return o;
}

void set_view_transfer_mode(WindowObject* view, uint32_t mode) {
    view->transfer_mode = mode;
    InvalRect(view, view->bounds, true);
}

}  // namespace tolvar
