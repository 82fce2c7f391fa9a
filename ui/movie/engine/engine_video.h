// The frames of a movie's video and sprite tracks: which sample a track
// shows at a movie time (through its edits), decoded from the sync sample
// before it or from the frame decoded last (a sprite track's composed,
// sprite_media.h), and drawn into a device context.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/movie/engine/engine_objects.h"

namespace tolvar::engine {

// The track is enabled and holds sprites, or video whose first sample's
// format is one the engine draws.
bool track_is_drawn(const EngineMovie& movie, const EngineTrack& track);
// The sample the track shows at the movie time; -1 when it shows none (an
// empty edit, past the edits, no samples).
int64_t track_sample_at(const EngineMovie& movie, const EngineTrack& track, int64_t movie_time);
// The frame of the sample, decoded as needed; null when the track is not
// drawn or its frame cannot be had (memory).
const Frame* track_frame(EngineMovie& movie, EngineTrack& track, int64_t sample);

// The sample the first drawn track shows at the time (-1 for none): what
// the picture shows, so that a change of it is a change of the picture.
int64_t shown_sample(const EngineMovie& movie, int64_t movie_time);
// Every drawn track's frame at the time, in track order, stretched into
// the rect of the DC. Nothing for a movie without drawn tracks.
void draw_movie_frames(EngineMovie& movie, int64_t movie_time, HDC dc, const qt::QdRect& rect);
// The frame the picture of the movie shows at the time (its first drawn
// track's), or null.
const Frame* picture_frame(EngineMovie& movie, int64_t movie_time);

}  // namespace tolvar::engine
