// The numeric tower: integers (24-bit immediates), longs and unsigned-longs
// (boxed 32-bit words) and reals (boxed doubles). Integer arithmetic wraps
// modulo 2^32; a result is boxed by its size. Reals are made and read
// through core/reals.h.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

// The one random generator of the program, shared with the transition
// effects: it starts at 1 and is never reseeded.
extern uint32_t random_state;
// One draw: 0 to 32,767.
uint32_t random_draw();
// 0 <= r < n for 1 <= n <= 32,767; first discards 0 to 3 draws chosen by
// the tick count.
uint32_t random_below(uint32_t n);

// 1 for 0, else n + ceiling(n / 2).
int32_t progressive_growth_step(int32_t n);

}  // namespace tolvar
