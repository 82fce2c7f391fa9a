// The engine's editing of movies (group 0x02) and the arithmetic it uses:
// tracks made with their size and volume and given a media of a type and
// scale; samples added to a media (their bytes kept with the movie's,
// their description turned into the file's order: an image description
// whole, any other's common header); media inserted into a track as an
// edit at a time of the track (splitting the edit there, or after an empty
// edit up to it); the selection set, and another movie's tracks added at
// it, scaled to its duration when it has one, their samples copied. And
// FixRatio (0x10/0x0001) and SetIdentityMatrix (0x04/0x0015).
//
// A track's duration is its edits'; a movie's the longest track's.
#pragma once

#include "ui/movie/engine/engine_objects.h"

namespace tolvar::engine {

void fill_editing_entries(qt::Calls& calls);

}  // namespace tolvar::engine
