// A movie's time in the engine: rate x the milliseconds the tick seam
// counts since the rate was last set, in 64 bits, in the movie's scale. At
// the end (or the beginning, going backwards) a movie stops there, or
// starts over when it loops.
#pragma once

#include <cstdint>

#include "ui/movie/engine/engine_objects.h"

namespace tolvar::engine {

// The movie's time now; reaching an end stops it or wraps it.
int64_t movie_time_now(EngineMovie& movie);
// Plays from the time now at the rate (0 stops).
void set_movie_rate(EngineMovie& movie, qt::Fixed rate);
// Goes to the time, kept within the movie, the rate unchanged.
void set_movie_time(EngineMovie& movie, int64_t time);
// The movie's duration, the time scale and a time of another scale in it:
// value x scale / from_scale without overflow for 32-bit scales (0 for a
// scale of 0).
int64_t rescale_time(int64_t value, uint32_t to_scale, uint32_t from_scale);
// A TimeValue (32 bits) of a 64-bit time, held within its range.
qt::TimeValue time_value(int64_t time);

}  // namespace tolvar::engine
