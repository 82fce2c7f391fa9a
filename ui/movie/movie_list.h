// The movies QuickTime plays: every opened MovieObject, newest first,
// linked through next_movie. They have no thread or timer of their own:
// each pass of the message pump idles every movie of the list.
//
// A walk of the list runs language code (playing-start, playing-end, the
// stops' pumps), which may destroy any movie, the one at hand or another.
// So a walk holds a TreeWalk: a movie destroyed meanwhile leaves the list
// at once, keeping its own link, and its storage is freed only when the
// walk ends; the walk passes over every movie no longer alive.
#pragma once

namespace tolvar {

class MovieObject;

// Null without movies.
extern MovieObject* movie_list;

// At the head.
void link_movie(MovieObject* m);
// Out of the list; its own link stays, for the walks that hold it.
void unlink_movie(MovieObject* m);

// f for each living movie of the list from the head; the link to go on by
// is read after f when the movie still lives, before it otherwise.
template <typename F>
void each_movie(F f);

// When QuickTime is present, the idle operation of each movie.
void idle_movie_list();

// The movies of the list as roots of the collector.
void mark_movie_list();

}  // namespace tolvar

#include "ui/movie/movie_object.h"
#include "ui/window/window_tree.h"

namespace tolvar {

template <typename F>
void each_movie(F f) {
    TreeWalk walk;
    for (MovieObject* m = movie_list; m;) {
        MovieObject* next = m->next_movie;
        if (window_alive(m) && m->in_movie_list) {
            f(m);
            if (window_alive(m) && m->in_movie_list) next = m->next_movie;
        }
        m = next;
    }
}

}  // namespace tolvar
