// The movie engine: this program's own QuickTime, which takes the place of
// QuickTime for Windows behind the call table when that cannot be had. It
// reads QuickTime movie files (movie_file.h) and writes them
// (movie_writer.h), plays their time on the tick seam, draws their 'raw '
// and 'rle ' video (movie_codecs.h) and their sprites (sprite_media.h)
// through a controller of its own, and keeps the time, tracks and box of
// every other media, which it neither draws nor sounds. It edits movies
// (engine_editing.h), keeps atom containers (atom_containers.h), handles
// and pointers of its own (engine_memory.h), and compresses 16-bit
// offscreen worlds as Animation frames (engine_compression.h).
//
// Its codes: a missing file -43; no readable movie, damage included,
// -2048; a reference it did not make or has disposed -50; no memory -108.
// Any other call (a preroll, an event it does not handle) answers 0 and
// changes nothing.
#pragma once

#include <cstdint>

#include "ui/movie/quicktime_calls.h"

namespace tolvar {

// Every entry of the table from the engine.
void install_movie_engine(qt::Calls& calls);

// The engine's objects that their maker must dispose and has not yet:
// movies, controllers, port associations, worlds, open movie files,
// compression sequences, handles (pictures and atom containers among them)
// and pointers.
int32_t movie_engine_live_objects();

}  // namespace tolvar
