#include "ui/movie/movie_list.h"

#include "ui/movie/quicktime.h"

namespace tolvar {

MovieObject* movie_list = nullptr;

void link_movie(MovieObject* m) {
    if (m->in_movie_list) return;
    m->next_movie = movie_list;
    movie_list = m;
    m->in_movie_list = 1;
}

void unlink_movie(MovieObject* m) {
    if (!m->in_movie_list) return;
    m->in_movie_list = 0;
    if (movie_list == m) {
        movie_list = m->next_movie;
        return;
    }
    for (MovieObject* p = movie_list; p; p = p->next_movie) {
        if (p->next_movie == m) {
            p->next_movie = m->next_movie;
            return;
        }
    }
}

void idle_movie_list() {
    if (!quicktime_present || !movie_list) return;
    each_movie([](MovieObject* m) { m->idle(); });
}

void mark_movie_list() {
    for (MovieObject* m = movie_list; m; m = m->next_movie) m->mark();
}

}  // namespace tolvar
