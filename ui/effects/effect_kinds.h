// The effect kinds: a one-shot pixel dissolve, and the twelve generators
// of effects that the engine then draws through their 256 steps. Each
// copies, scrolls or clips only what its step needs. Every rect is
// measured from the effect rect's own corner, so that a rect anywhere in
// W behaves as W's bounds do.
//
// The generators take their integers in the low 16 bits; a rect argument
// that is nil means W's bounds.
#pragma once

#include <windows.h>

#include "core/value.h"

namespace tolvar {

class WindowObject;

// The dissolve order: a permutation of 0 to 63.
extern const int16_t DISSOLVE_ORDER[64];

// Copies the rect (in W's coordinates, cut to W's bounds) from W's
// drawing offscreen to the port in 5 x 5 cells, scattered over 64 passes,
// each cell once; the cursor hidden meanwhile, the port's clip narrowed
// to the rect and put back.
void dissolve_rect(WindowObject* w, const RECT& rect);

// dissolve and quick-dissolve.
void register_dissolve_methods(Value window_class);
// copy-mask, blinds, center-in, center-out, checkerboard, cover-sides,
// push-sides, reveal-sides, wipe-sides, wipe-slash, zoom-out, zoom-in.
void register_effect_kind_methods(Value window_class);

}  // namespace tolvar
