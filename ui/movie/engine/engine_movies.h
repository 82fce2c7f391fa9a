// The engine's movie toolbox (group 0x02 but the controller's) and its
// FSSpecs of paths (0x0F): movie files opened and read, movies made
// empty or from a file, their time, box, tracks and media, and pictures
// of their frames.
#pragma once

#include "ui/movie/engine/engine_objects.h"

namespace tolvar::engine {

void fill_movie_entries(qt::Calls& calls);
// Disposes every movie and open movie file left.
void close_movies();

}  // namespace tolvar::engine
