#include "ui/movie/movie_list.h"

#include "ui/movie/quicktime.h"
#include "ui/window/window_object.h"

namespace tolvar {

MovieLink* movie_list = nullptr;

void idle_movie_list() {
    if (!quicktime_present) return;
    for (MovieLink* link = movie_list; link;) {
        MovieLink* next = link->next;
        link->movie->idle();
        link = next;
    }
}

}  // namespace tolvar
