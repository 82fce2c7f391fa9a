// What of a movie's playback acts on every movie (the operations of one
// movie are MovieObject's, movie_object.h).
#pragma once

namespace tolvar {

// Stops every movie of the list from the head, then takes the timer, idle
// and sound messages waiting (the pump with mask 0). stop-movies,
// close-movies and the quit's first step.
void stop_all_movies();

}  // namespace tolvar
