#include "ui/window/offscreen_chain.h"

#include "core/current_object.h"
#include "core/symbols.h"
#include "graphics/offscreen_world.h"
#include "library/classes.h"
#include "ui/window/invalidation.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

Value offscreen_depth_symbol = nil;
Value offscreen_palette_symbol = nil;

// The offscreen n steps along the chain from o, stopping at its last.
OffscreenWorld* advanced(OffscreenWorld* o, int32_t steps) {
    for (; o && steps > 0 && o->nested; --steps) o = o->nested;
    return o;
}

OffscreenWorld* last_of_chain(OffscreenWorld* o) {
    while (o && o->nested) o = o->nested;
    return o;
}

// The offscreen the window would draw into at its level.
OffscreenWorld* offscreen_at_level(const WindowObject* w) {
    if (w->offscreen_owner == w) return advanced(w->own_offscreen, w->offscreen_level - 1);
    if (w->offscreen_owner && w->parent) return advanced(w->parent->drawing_offscreen, w->offscreen_level - 1);
    return nullptr;
}

}  // namespace

bool window_owns_offscreen(const WindowObject* w) { return w->offscreen_owner == w; }

int16_t window_offscreen_level(const WindowObject* w) {
    if (!window_owns_offscreen(w)) return 0;
    int16_t n = 0;
    for (OffscreenWorld* o = w->own_offscreen; o; o = o->nested) ++n;
    return n;
}

void WindowObject::replace_offscreen(WindowObject* new_owner, WindowObject* old_owner) {
    if (offscreen_owner != old_owner) return;
    offscreen_owner = new_owner;
    if (new_owner == this) last_offscreen = last_of_chain(own_offscreen);
    else last_offscreen = new_owner && parent ? parent->last_offscreen : nullptr;
    drawing_offscreen = offscreen_at_level(this);
    if (!drawing_offscreen) last_offscreen = nullptr;
    for (WindowObject* c = first_child; c; c = c->next_sibling) c->replace_offscreen(new_owner, old_owner);
}

void window_set_offscreen(WindowObject* w, int16_t levels) {
    bool owns = window_owns_offscreen(w);
    if (levels != 0 && !owns) {
        Value depth = value_in_object_context(w->language_object, offscreen_depth_symbol);
        Value palette = value_in_object_context(w->language_object, offscreen_palette_symbol);
        // Made before anything changes: a failure leaves the window as it was.
        OffscreenWorld* chain = offscreen_construct(w->bounds, is_fixnum(depth) ? static_cast<int16_t>(depth & 0xFFFF) : 0,
                                                    w, levels, is_fixnum(palette) ? palette : nil);
        w->own_offscreen = w->drawing_offscreen = chain;
        w->replace_offscreen(w, w->offscreen_owner);
        InvalRect(w, w->bounds, true);
    } else if (levels == 0 && owns) {
        OffscreenWorld* chain = w->own_offscreen;
        WindowObject* owner = window_is_system_level(w) || !w->parent ? nullptr : w->parent->offscreen_owner;
        // The subtree leaves the chain before it goes.
        w->replace_offscreen(owner, w);
        w->own_offscreen = nullptr;
        free_dropped_offscreen_chain(chain);
        InvalRect(w, w->bounds, true);
    }
}

void window_set_offscreen_level(WindowObject* w, int16_t level) {
    w->offscreen_level = level;
    if (!w->offscreen_owner || offscreen_at_level(w) == w->drawing_offscreen) return;
    InvalRect(w, w->bounds, true);
    w->replace_offscreen(w->offscreen_owner, w->offscreen_owner);
    InvalRect(w, w->bounds, true);
}

// The chain made again at the new size, as long as before.
void WindowObject::size_update(int32_t, int32_t) {
    if (!window_owns_offscreen(this)) return;
    int16_t levels = window_offscreen_level(this);
    window_set_offscreen(this, 0);
    window_set_offscreen(this, levels);
}

static Value m_get_offscreen_p() { return make_fixnum(window_offscreen_level(window_of(self))); }

// An integer's low 16 bits, else 1 for a true flag and 0 for a false one.
static Value m_set_offscreen_p(Value levels) {
    WindowObject* w = window_of(self);
    int16_t n = is_fixnum(levels) ? static_cast<int16_t>(levels & 0xFFFF) : is_true_value(levels) ? 1 : 0;
    window_set_offscreen(w, n);
    return no_value;
}

static Value m_get_offscreen_level() { return make_fixnum(window_of(self)->offscreen_level); }

static Value m_set_offscreen_level(Value level) {
    window_set_offscreen_level(window_of(self), static_cast<int16_t>(level & 0xFFFF));
    return no_value;
}

static Value m_get_offscreen() { return window_language_object(window_of(self)->offscreen_owner); }

void register_offscreen_chain_methods(Value window_class) {
    offscreen_depth_symbol = define_global("offscreen-depth", no_value);
    offscreen_palette_symbol = define_global("offscreen-palette", no_value);
    register_method0(window_class, "get-offscreen?", m_get_offscreen_p);
    register_method1(window_class, "set-offscreen?", m_set_offscreen_p);
    register_method0(window_class, "get-offscreen-level", m_get_offscreen_level);
    register_method1(window_class, "set-offscreen-level", m_set_offscreen_level);
    register_method0(window_class, "get-offscreen", m_get_offscreen);
}

}  // namespace tolvar
