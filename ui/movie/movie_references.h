// The QuickTime references the movie methods hand to the language as
// plain pointer values: the tracks and media of a movie, and atom
// containers. A reference comes back only while it is live: made by the
// toolbox for the language and not gone since, and of the kind asked for;
// any other value (a foreign pointer, a number, a track where a media is
// wanted) is refused with error 2 and never given to QuickTime.
//
// Tracks and media go with their movie (disposed by a reload, a
// create-movie-file or the view's destruction), a container with its
// disposal, all of them when QuickTime shuts down.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "ui/movie/quicktime_calls.h"

namespace tolvar {

enum class ReferenceKind : uint8_t { track, media, container };

// The plain pointer value of a reference just made (nil for none), the
// reference recorded as live; movie: the one it goes with, or null.
Value hand_out_reference(void* reference, ReferenceKind kind, qt::Movie movie);
// The reference a value holds; error 2 with the value unless it is a live
// reference of the kind.
void* live_reference(Value v, ReferenceKind kind);
inline qt::Track live_track(Value v) { return static_cast<qt::Track>(live_reference(v, ReferenceKind::track)); }
inline qt::Media live_media(Value v) { return static_cast<qt::Media>(live_reference(v, ReferenceKind::media)); }
inline qt::QTAtomContainer live_container(Value v) {
    return static_cast<qt::QTAtomContainer>(live_reference(v, ReferenceKind::container));
}

// The movie a live reference goes with (null for none).
qt::Movie reference_movie(void* reference);

// The reference is no longer live.
void forget_reference(void* reference);
// Every reference that goes with the movie.
void forget_movie_references(qt::Movie movie);
void forget_all_references();

}  // namespace tolvar
