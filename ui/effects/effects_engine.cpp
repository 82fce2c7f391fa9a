// The transition effects module: the step protocol, the timed loop and the
// finishing copy of effects, and the plain copies copy-bits and
// copy-bits-from. The effect kinds (effect_kinds.cpp, dissolve.cpp) make
// the effects these draw.
#include <algorithm>
#include <new>

#include "core/clock_wait.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/offscreen_world.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "system/time_date.h"
#include "ui/effects/effect_kinds.h"
#include "ui/effects/effect_state.h"
#include "ui/modules.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_object.h"

namespace tolvar {

// Every effect made and not yet freed.
static EffectState* live_effects = nullptr;

EffectState* new_effect_state(WindowObject*, int16_t orientation, int16_t shape, const RECT& rect, EffectStep step) {
    auto* state = new (std::nothrow)
        EffectState{rect, EFFECT_STEPS, 0, orientation, shape, nullptr, step, nullptr, nullptr, 0, live_effects};
    if (!state) raise_error(ERR_MEMORY, nil);
    live_effects = state;
    return state;
}

static void free_effect_state(EffectState* state) {
    for (EffectState** p = &live_effects; *p; p = &(*p)->next_live) {
        if (*p == state) {
            *p = state->next_live;
            break;
        }
    }
    if (state->order_table) DisposePtr(state->order_table);
    if (state->saved_clip) DeleteObject(state->saved_clip);
    delete state;
}

Value make_effect_value(EffectState* state) { return make_plain_pointer(state); }

EffectState* effect_argument(Value v) {
    if (tag_of(v) == T_POINTER && pointer_kind(v) == PK_POINTER) {
        auto* address = cell_data_pointer<EffectState>(v);
        for (EffectState* s = live_effects; s; s = s->next_live) {
            if (s == address) return s;
        }
    }
    raise_error(ERR_TYPE, v);
}

RECT effect_rect_argument(WindowObject* w, Value rect) { return rect == nil ? w->bounds : rect_from_value(rect); }

// The offscreen's rect in the coordinates of its owner.
static RECT offscreen_rect(WindowObject* w, const RECT& r) {
    return w->offscreen_owner ? map_rect_between_windows(w, w->offscreen_owner, r) : r;
}

void copy_offscreen_rect(WindowObject* w, const RECT& source, const RECT& destination) {
    OffscreenWorld* o = w->drawing_offscreen;
    if (!o || !current_port.dc) return;
    CopyBits(o->own_dc, nullptr, current_port.dc, offscreen_rect(w, source), destination, SRCCOPY);
}

void copy_bits_to_screen(WindowObject* w, const RECT& rect) {
    OffscreenWorld* o = w->drawing_offscreen;
    if (!o || !current_port.dc) return;
    CopyBits(o->own_dc, o->mask, current_port.dc, offscreen_rect(w, rect), rect, w->get_transfer_mode());
}

void copy_bits_from_view(WindowObject*, WindowObject* view, const RECT& source, const RECT& destination) {
    OffscreenWorld* o = view->last_offscreen;
    if (!o || !current_port.dc) return;
    CopyBits(o->own_dc, nullptr, current_port.dc, source, destination, SRCCOPY);
}

// Effects never widen the port's clip. The clip of the port's DC now, in
// device coordinates (null for none), for the caller to delete; the region
// (in the port's coordinates, deleted here) selected within the clip kept;
// and the kept clip put back.
static HRGN copy_port_clip() {
    if (!current_port.dc) return nullptr;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (clip && GetClipRgn(current_port.dc, clip) == 1) return clip;
    if (clip) DeleteObject(clip);
    return nullptr;
}

static void select_clip_within(HRGN region, HRGN kept) {
    if (!region) return;
    if (HDC dc = current_port.dc) {
        POINT origin{0, 0};
        LPtoDP(dc, &origin, 1);
        OffsetRgn(region, origin.x, origin.y);
        if (kept) CombineRgn(region, region, kept, RGN_AND);
        SelectClipRgn(dc, region);
    }
    DeleteObject(region);
}

static void restore_port_clip(HRGN kept) {
    if (current_port.dc) SelectClipRgn(current_port.dc, kept);
}

// An effect over an empty rect draws nothing until its finish.
void effect_draw_to_step(WindowObject* w, EffectState& state, int32_t step) {
    int16_t s = static_cast<int16_t>(std::clamp<int32_t>(step, INT16_MIN, state.steps));
    if (!EmptyRect(state.rect)) {
        if (state.shape >= 0 && state.shape <= 5 && state.shape_clip && current_port.dc) {
            if (!state.clip_saved) {
                state.saved_clip = copy_port_clip();
                state.clip_saved = 1;
            }
            select_clip_within(state.shape_clip(state, s), state.saved_clip);
        }
        if (state.step_function) state.step_function(w, state, s);
    }
    state.current_step = s;
}

// The step an increment of i past the current one reaches, capped.
static int32_t step_after(const EffectState& state, int64_t increments, int32_t i) {
    return static_cast<int32_t>(std::min<int64_t>(state.current_step + increments * i, state.steps));
}

void effect_loop(WindowObject* w, EffectState* state, int16_t increment, int16_t delay) {
    int32_t i = std::max<int32_t>(increment, 1);
    if (delay <= 0) {
        do {
            effect_draw_to_step(w, *state, step_after(*state, 1, i));
        } while (state->current_step < state->steps);
    } else {
        uint32_t d = static_cast<uint32_t>(delay);
        FineTimer fine;
        uint32_t t0 = TickCount(), t = t0;
        for (;;) {
            effect_draw_to_step(w, *state, step_after(*state, (t - t0) / d + 1, i));
            if (state->current_step >= state->steps) break;
            t0 += d;
            // Until the next tick is due, sleeping between the readings; a
            // clock that goes back ends the wait (and the time elapsed, read
            // as huge, ends the effect).
            for (uint32_t last = t;; last = t) {
                t = TickCount();
                if (t < last || static_cast<int32_t>(t - t0) >= 0) break;
                pause_toward(ms_until_tick(t0));
            }
        }
    }
    effect_finish(w, state);
}

// The clip a shape left is taken off first: the whole rect shows.
void effect_finish(WindowObject* w, EffectState* state) {
    if (state->clip_saved) restore_port_clip(state->saved_clip);
    if (!EmptyRect(state->rect)) copy_offscreen_rect(w, state->rect, state->rect);
    free_effect_state(state);
}

namespace {

Value m_copy_bits(Value rect) {
    WindowObject* w = window_of(self);
    copy_bits_to_screen(w, effect_rect_argument(w, rect));
    return no_value;
}

Value m_copy_bits_from(Value view, Value source, Value destination) {
    WindowObject* w = window_of(self);
    copy_bits_from_view(w, window_of(view), rect_from_value(source), rect_from_value(destination));
    return no_value;
}

Value m_action_effect(Value effect, Value step) {
    WindowObject* w = window_of(self);
    effect_draw_to_step(w, *effect_argument(effect), fixnum_payload(step));
    return no_value;
}

Value m_loop_effect(Value effect, Value increment, Value delay) {
    WindowObject* w = window_of(self);
    EffectState* state = effect_argument(effect);
    effect_loop(w, state, static_cast<int16_t>(fixnum_payload(increment)), static_cast<int16_t>(fixnum_payload(delay)));
    cell_of(effect)->word1 = 0;
    return no_value;
}

Value m_finishing_effect(Value effect) {
    WindowObject* w = window_of(self);
    effect_finish(w, effect_argument(effect));
    cell_of(effect)->word1 = 0;
    return no_value;
}

Value m_get_nb_step(Value effect) {
    window_of(self);
    return make_fixnum(effect_argument(effect)->steps);
}

}  // namespace

void transition_effects_module_init() {
    Value window = window_class();
    register_method1(window, "copy-bits", m_copy_bits);
    register_method3(window, "copy-bits-from", m_copy_bits_from);
    register_dissolve_methods(window);
    register_method2(window, "action-effect", m_action_effect);
    register_method3(window, "loop-effect", m_loop_effect);
    register_method1(window, "finishing-effect", m_finishing_effect);
    register_method1(window, "get-nb-step", m_get_nb_step);
    register_effect_kind_methods(window);
}

}  // namespace tolvar
