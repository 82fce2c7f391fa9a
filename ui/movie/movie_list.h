// The movies QuickTime plays. They have no thread or timer of their own:
// each pass of the message pump idles every movie of the list. The movie
// views themselves are not built yet, so nothing joins the list.
#pragma once

namespace tolvar {

class WindowObject;

struct MovieLink {
    WindowObject* movie;
    MovieLink* next;
};
// Newest first; empty without QuickTime.
extern MovieLink* movie_list;

// When QuickTime is present, the idle operation of each movie from the
// head; the next link is read before each, so that a movie destroyed by
// its own idle does not break the walk.
void idle_movie_list();

}  // namespace tolvar
