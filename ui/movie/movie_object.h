// MovieObject: the native part of an obj-movie view, a WindowObject that
// shows one QuickTime movie, with or without the controller's bar, in a
// native child window of the class "TolvarMovieClass" (movie_window.h). It
// adds the movie, its controller, a QuickTime port bound to the view's
// native window, its link in the list of open movies (movie_list.h), the
// movie's natural box, the playback flags and, while the view draws into an
// offscreen, a DIB section the movie's frame is drawn into.
//
// Invariants: controller is null whenever movie is; frame_world,
// frame_bitmap and frame_dc are all set or all null; movie_port is set
// from the end of open to the end of destroy; the object is in the movie
// list from open to destroy.
//
// Everything here exists only while QuickTime is present. Opening, loading
// and destruction are in movie_object.cpp; playback, idle and drawing in
// movie_playback.cpp.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"
#include "ui/movie/quicktime_calls.h"
#include "ui/window/window_object.h"

namespace tolvar {

class MovieObject : public WindowObject {
public:
    MovieObject();

    bool is_movie() const override { return true; }
    // The window's open, the port association, the flags from the
    // constructor list; with no pathname an empty movie under a visible
    // controller; then the head of the movie list.
    void open() override;
    const char* class_name() override;
    // Out of the list, the frame offscreen, controller and movie disposed,
    // the port association ended, then the window's destroy.
    void destroy() override;
    // Both stop the movie first.
    void after_hide() override;
    void deactivate() override;
    void paint() override;
    void paint_native() override;
    // The controller has the mouse (through the window procedure): the
    // view neither takes the focus nor sends default-mouse-down.
    void mouse_down(int16_t, int16_t) override {}
    void idle() override;
    void size_update(int32_t old_width, int32_t old_height) override;
    void replace_offscreen(WindowObject* new_owner, WindowObject* old_owner) override;
    // Disposes what it had; nil: an empty movie again; a pathname: the
    // movie of that file under a new controller, auto-place sent.
    void load_from_pathname(Value pathname) override;

    // Playback (movie_playback.cpp). A start is deferred to the next idle.
    void start();
    void play();
    void stop();
    bool is_done();
    void go_to_beginning();
    void go_to(int32_t ms);
    void go_to_end();
    void preroll();
    void set_looping(bool flag);
    bool get_looping();
    int16_t get_volume();
    void set_volume(int16_t volume);
    void set_controller(bool shown);
    int32_t get_time();
    int32_t get_duration();
    RECT get_rect();
    // The natural size, 16 higher with the bar.
    POINT standard_size() const;

    // The controller's bounds: the frame rect, 16 lower when the bar is
    // hidden so that the movie fills the view; the window invalidated.
    void set_controller_bounds();
    void make_offscreen();
    void dispose_offscreen();

    qt::Movie movie = nullptr;
    qt::MovieController controller = nullptr;
    MovieObject* next_movie = nullptr;  // kept when unlinked, so that a walk goes on
    RECT natural_rect{0, 0, 100, 0};
    uint8_t controller_shown = 0;
    uint8_t looping = 0;
    uint8_t start_pending = 0;
    uint8_t preroll_on_start = 0;
    uint8_t playing = 0;
    uint8_t in_movie_list = 0;
    qt::GWorldPtr frame_world = nullptr;
    HBITMAP frame_bitmap = nullptr;
    HDC frame_dc = nullptr;
    qt::GrafPtr movie_port = nullptr;

    // Controller (closed as a component when reloading) and movie
    // disposed, with the tracks and media handed out for the movie.
    void dispose_movie(bool close_component);

private:
    // An empty movie under a visible controller at the frame rect.
    void make_empty_movie();
    HBITMAP frame_dc_bitmap_ = nullptr;  // the bitmap frame_dc was made with
};

// The QuickDraw rect of a Windows rect, and back with sign extension.
qt::QdRect movie_qd_rect(const RECT& r);
RECT movie_windows_rect(const qt::QdRect& r);

// A movie time in milliseconds: the time and the scale as single-precision
// floats, time / scale x 1000 truncated, each step rounded to single
// precision as QuickTime's own conversion did.
int32_t movie_milliseconds(qt::TimeValue time, qt::TimeScale scale);

// The movie of a movie file, read from the file opened with the
// permission (0 or 1) and closed again whatever the read gave; error 2 with
// (pathname . result code) when it cannot be opened or read.
qt::Movie read_movie_file(Value pathname, int8_t permission);

// The MovieObject of an obj-movie: error 2 when the object is not opened
// or is no movie.
MovieObject* movie_object_of(Value language_object);

// The factory of obj-movie.
Value movie_factory();

// The QuickTime port current when the movie module initialised.
extern qt::GrafPtr default_qt_port;

// The selectors the movie code sends and the properties its open reads.
struct MovieSymbols {
    Value pathname, controller_p, looping_p, playing_end, playing_start, auto_place;
};
extern MovieSymbols movie_symbols;
void intern_movie_symbols();

}  // namespace tolvar
