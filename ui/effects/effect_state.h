// Transition effects: a window's new picture, held in the offscreen it
// draws into, brought to the screen step by step. An effect describes a
// geometry over a rect and is drawn through 256 steps, each copying more
// of the offscreen onto the current port, until the last shows it all.
//
// W below is the window of self, focused as the current port (as it is
// while copy-offscreen runs); the offscreen is W's drawing offscreen, and
// every rect read from it is first mapped into W's offscreen owner. A
// window that draws into no offscreen has nothing to copy: every copy
// then does nothing.
//
// An effect value is a plain pointer value holding a live EffectState;
// only finishing-effect and loop-effect free it (never the collector), and
// they zero the value. Anything but a live effect is refused.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/handles.h"
#include "core/value.h"

namespace tolvar {

class WindowObject;
struct EffectState;

constexpr int16_t EFFECT_STEPS = 256;

// Draws the effect on W up to the step (the kind's geometry).
using EffectStep = void (*)(WindowObject* w, EffectState& state, int16_t step);
// The clip region of a built-in shape at the step, in W's coordinates, or
// null; the engine selects it into the port's DC before the step,
// within the clip the port had before the first shape, and leaves it
// there until the effect finishes.
using EffectShapeClip = HRGN (*)(const EffectState& state, int16_t step);

struct EffectState {
    RECT rect;                // the area of the effect, in W's coordinates
    int16_t steps;            // always 256
    int16_t current_step;     // the last step drawn; 0 when made
    int16_t orientation;      // the kind's direction or size
    int16_t shape;            // 0 to 5 for the shapes of copy-mask, else -1
    Ptr order_table;          // owned: an unsigned 16-bit count and that many entries, or null
    EffectStep step_function;
    EffectShapeClip shape_clip;  // the shape's region, or null
    // The clip the port's DC had before the first shape was selected, in
    // device coordinates (null when it had none); put back at the finish.
    HRGN saved_clip;
    uint8_t clip_saved;
    EffectState* next_live;
};

// A new effect at step 0, no order table; error 9 with nil when it cannot
// be had. The kinds make them.
EffectState* new_effect_state(WindowObject* w, int16_t orientation, int16_t shape, const RECT& rect, EffectStep step);
// The effect value of a new effect.
Value make_effect_value(EffectState* state);
// The live effect of a value; error 2 with the value for anything else.
EffectState* effect_argument(Value v);
// The rect argument of the methods: W's bounds for nil.
RECT effect_rect_argument(WindowObject* w, Value rect);

// A step above the number of steps is lowered to it; lower ones, negative
// ones too, are drawn as they are.
void effect_draw_to_step(WindowObject* w, EffectState& state, int32_t step);
// Runs the effect to its last step and frees it: as fast as drawing goes
// for a delay of 0 or less, else one increment every delay ticks, larger
// increments catching up a drawing that overran. An increment below 1
// counts as 1. No message is taken meanwhile.
void effect_loop(WindowObject* w, EffectState* state, int16_t increment, int16_t delay);
// Copies the whole rect and frees the effect and its order table.
void effect_finish(WindowObject* w, EffectState* state);

// The copies: from the offscreen's source rect to the port's destination
// rect (stretched when they differ), plain; the rect through the
// offscreen's mask in W's transfer mode; and a plain copy from the last
// offscreen of another view's chain, unmapped.
void copy_offscreen_rect(WindowObject* w, const RECT& source, const RECT& destination);
void copy_bits_to_screen(WindowObject* w, const RECT& rect);
void copy_bits_from_view(WindowObject* w, WindowObject* view, const RECT& source, const RECT& destination);

}  // namespace tolvar
