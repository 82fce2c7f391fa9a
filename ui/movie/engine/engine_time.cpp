#include "ui/movie/engine/engine_time.h"

#include <algorithm>
#include <limits>

#include "core/seams.h"

namespace tolvar::engine {

namespace {

void anchor(EngineMovie& movie, int64_t time) {
    movie.time_at_anchor = time;
    movie.anchor_ms = seam::tick_ms();
}

}  // namespace

int64_t rescale_time(int64_t value, uint32_t to_scale, uint32_t from_scale) {
    if (from_scale == 0) return 0;
    bool negative = value < 0;
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint64_t whole = v / from_scale, part = v % from_scale;
    // whole x to_scale may not fit: it is held at the largest time.
    uint64_t scaled = whole > std::numeric_limits<uint64_t>::max() / (to_scale ? to_scale : 1)
                          ? std::numeric_limits<uint64_t>::max()
                          : whole * to_scale + part * to_scale / from_scale;
    scaled = std::min<uint64_t>(scaled, INT64_MAX);
    return negative ? -static_cast<int64_t>(scaled) : static_cast<int64_t>(scaled);
}

qt::TimeValue time_value(int64_t time) {
    return static_cast<qt::TimeValue>(std::clamp<int64_t>(time, INT32_MIN, INT32_MAX));
}

int64_t movie_time_now(EngineMovie& movie) {
    if (movie.rate == 0) return movie.time_at_anchor;
    uint32_t now = seam::tick_ms();
    uint64_t elapsed = now - movie.anchor_ms;  // the tick count wraps
    // Units of the movie's scale elapsed at rate 1, then at the rate.
    uint64_t units = static_cast<uint64_t>(rescale_time(static_cast<int64_t>(elapsed), movie.info.time_scale, 1000));
    uint64_t magnitude = movie.rate < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(movie.rate)) : movie.rate;
    uint64_t moved = units > (uint64_t(INT64_MAX) >> 16) / std::max<uint64_t>(magnitude, 1) ? uint64_t(INT64_MAX)
                                                                                           : units * magnitude >> 16;
    int64_t duration = movie.info.duration;
    int64_t delta = static_cast<int64_t>(std::min<uint64_t>(moved, uint64_t(INT64_MAX) / 2));
    int64_t time = movie.rate > 0 ? movie.time_at_anchor + delta : movie.time_at_anchor - delta;
    if (movie.rate > 0 && time >= duration) {
        if (movie.looping && duration > 0) {
            anchor(movie, time % duration);
        } else {
            movie.rate = 0;
            anchor(movie, duration);
        }
        return movie.time_at_anchor;
    }
    if (movie.rate < 0 && time <= 0) {
        if (movie.looping && duration > 0) {
            anchor(movie, duration - (-time) % duration);
        } else {
            movie.rate = 0;
            anchor(movie, 0);
        }
        return movie.time_at_anchor;
    }
    return time;
}

void set_movie_rate(EngineMovie& movie, qt::Fixed rate) {
    int64_t now = movie_time_now(movie);
    // Played forward from its end, a movie starts over.
    if (rate > 0 && now >= movie.info.duration) now = 0;
    if (rate < 0 && now <= 0) now = movie.info.duration;
    anchor(movie, now);
    movie.rate = rate;
}

void set_movie_time(EngineMovie& movie, int64_t time) {
    movie_time_now(movie);
    anchor(movie, std::clamp<int64_t>(time, 0, movie.info.duration));
}

}  // namespace tolvar::engine
