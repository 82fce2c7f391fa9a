// Movies: the list of open movies.
#pragma once

namespace tolvar {

// Stops every movie, then dispatches the pending timer and sound messages.
void stop_all_movies();

}  // namespace tolvar
