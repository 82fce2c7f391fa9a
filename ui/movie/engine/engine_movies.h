// The engine's movie toolbox (group 0x02 but the controller's and the
// editing of engine_editing.h) and its FSSpecs of paths (0x0F): movie files
// opened and read, made and written (a movie added to a file, flattened
// into a new one), movies made empty or from a file, their time, box,
// tracks and media, and pictures of their frames.
//
// A movie is written at the end of the file made for it (kept, unless the
// creation flags ask to delete what was there) and, once it is whole, the
// movie atoms before it become free space. A flattened movie is written so
// too into a file kept; into a new one, or one the flags delete, it is
// written beside the path and takes the file's place only once whole, so
// that a failed flatten leaves the file as it was.
#pragma once

#include <memory>

#include "ui/movie/engine/engine_objects.h"

namespace tolvar::engine {

// A movie of the information, with its tracks, drawing into the current
// port, registered whole; its samples those of the file, if any. Throws
// bad_alloc.
EngineMovie* new_engine_movie(MovieInfo&& info, std::unique_ptr<ByteSource> file);
// A track and, when it has one, its media registered.
void register_track(EngineTrack& track);
// The box of the tracks that have one, at the origin.
qt::QdRect natural_box(const MovieInfo& info);

void fill_movie_entries(qt::Calls& calls);
// Disposes every movie and open movie file left.
void close_movies();

}  // namespace tolvar::engine
