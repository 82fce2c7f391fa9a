// The movies module: with QuickTime, the class obj-movie over MovieObject
// and its 43 methods, draw-picture-file on obj-window, the window class of
// the movie views and the four primitives of the movie list; always,
// get-duration-movie, quicktime? and get-picture-file-frame. Every obj-movie
// method but those of atom containers and sprites takes self's
// MovieObject first (error 2 when it has none); the methods of movie
// files, tracks and media are in movie_files, those of containers and
// sprite samples in sprite_atoms, the sprite images in sprite_images.
#include <string>

#include "core/collector.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "graphics/geometry.h"
#include "graphics/pict/pict_files.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "system/pathnames.h"
#include "ui/modules.h"
#include "ui/movie/movie_files.h"
#include "ui/movie/movie_list.h"
#include "ui/movie/movie_object.h"
#include "ui/movie/movie_playback.h"
#include "ui/movie/movie_window.h"
#include "ui/movie/quicktime.h"
#include "ui/movie/sprite_atoms.h"
#include "ui/movie/sprite_images.h"

namespace tolvar {

namespace {

MovieObject* self_movie() { return movie_object_of(self); }

template <void (MovieObject::*operation)()>
Value m_do() {
    (self_movie()->*operation)();
    return no_value;
}

Value m_done_p() { return truth(self_movie()->is_done()); }

Value m_go_to(Value ms) {
    MovieObject* m = self_movie();
    m->go_to(value_to_long(ms));
    return no_value;
}

Value m_set_volume(Value volume) {
    self_movie()->set_volume(static_cast<int16_t>(volume & 0xFFFF));
    return no_value;
}

Value m_get_volume() { return make_fixnum(self_movie()->get_volume()); }

Value m_set_looping_p(Value flag) {
    bool on = is_true_value(flag);
    self_movie()->set_looping(on);
    return truth(on);
}

Value m_get_looping_p() { return truth(self_movie()->get_looping()); }
Value m_get_controller_p() { return truth(self_movie()->controller_shown); }

Value m_set_controller_p(Value flag) {
    self_movie()->set_controller(is_true_value(flag));
    return no_value;
}

Value m_get_movie_time() { return long_to_value(self_movie()->get_time()); }
Value m_get_duration() { return long_to_value(self_movie()->get_duration()); }
Value m_get_movie_rect(Value key) { return rect_select(self_movie()->get_rect(), key); }

Value m_standard_size() {
    POINT size = self_movie()->standard_size();
    return make_point_value(size.x, size.y);
}

// obj-window's draw-picture-file: the PICT file in the rect of the current
// port.
Value m_draw_picture_file(Value pathname, Value rect) {
    RECT destination = rect_from_value(rect);
    std::string path = pathname_to_os_path(pathname);
    window_of(self);
    draw_pict_file(path.c_str(), destination);
    return no_value;
}

Value p_stop_movies() {
    stop_all_movies();
    return no_value;
}

Value p_movie_present_p() { return truth(movie_list != nullptr); }

Value p_all_movies() {
    RootedValue movies(nil);
    each_movie([&](MovieObject* m) { movies = cons(m->language_object, movies); });
    return movies;
}

// The duration of the movie of a file, in milliseconds.
Value p_get_duration_movie(Value pathname) {
    if (!quicktime_present) raise_error(ERR_NOT_AVAILABLE, nil);
    qt::Movie movie = read_movie_file(pathname, 0);
    int32_t ms = movie_milliseconds(quicktime.get_movie_duration(movie), quicktime.get_movie_time_scale(movie));
    quicktime.dispose_movie(movie);
    return long_to_value(ms);
}

Value p_quicktime_p() { return truth(quicktime_present); }

Value p_get_picture_file_frame(Value pathname, Value key) { return rect_select(read_pict_file_frame(pathname), key); }

void register_movie_class() {
    Value c = make_language_class("obj-movie", reinterpret_cast<Factory>(movie_factory), window_class());
    register_method0(c, "start", m_do<&MovieObject::start>);
    register_method0(c, "play", m_do<&MovieObject::play>);
    register_method0(c, "stop", m_do<&MovieObject::stop>);
    register_method0(c, "done?", m_done_p);
    register_method0(c, "go-to-beginning", m_do<&MovieObject::go_to_beginning>);
    register_method1(c, "go-to", m_go_to);
    register_method0(c, "go-to-end", m_do<&MovieObject::go_to_end>);
    register_method0(c, "preroll", m_do<&MovieObject::preroll>);
    register_method1(c, "set-volume", m_set_volume);
    register_method0(c, "get-volume", m_get_volume);
    register_method1(c, "set-looping?", m_set_looping_p);
    register_method0(c, "get-looping?", m_get_looping_p);
    register_method0(c, "get-controller?", m_get_controller_p);
    register_method1(c, "set-controller?", m_set_controller_p);
    register_method0(c, "get-movie-time", m_get_movie_time);
    register_method0(c, "get-duration", m_get_duration);
    register_method1(c, "get-movie-rect", m_get_movie_rect);
    register_method0(c, "get-nb-track", m_get_nb_track);
    register_method1(c, "track-enabled?", m_track_enabled_p);
    register_method2(c, "set-track-enabled", m_set_track_enabled);
    register_method0(c, "standard-size", m_standard_size);
    register_method3(c, "create-movie-file", m_create_movie_file);
    register_method1(c, "close-movie-file", m_close_movie_file);
    register_method3(c, "add-movie-resource", m_add_movie_resource);
    register_method6(c, "flatten-movie", m_flatten_movie);
    register_method3(c, "new-movie-track", m_new_movie_track);
    register_method3(c, "new-track-media", m_new_track_media);
    register_method1(c, "begin-media-edits", m_begin_media_edits);
    register_method1(c, "end-media-edits", m_end_media_edits);
    register_method5(c, "insert-media-into-track", m_insert_media_into_track);
    register_method1(c, "get-track-type", m_get_track_type);
    register_method2(c, "set-movie-selection", m_set_movie_selection);
    register_method1(c, "add-movie-selection", m_add_movie_selection);
    register_method0(c, "qt-new-atom-container", m_qt_new_atom_container);
    register_method2(c, "qt-remove-children", m_qt_remove_children);
    register_method1(c, "qt-dispose-atom-container", m_qt_dispose_atom_container);
    register_method6(c, "add-image-to-container", m_add_image_to_container);
    register_method2(c, "set-sprite-location", m_set_sprite_location);
    register_method2(c, "set-sprite-visible", m_set_sprite_visible);
    register_method2(c, "set-sprite-layer", m_set_sprite_layer);
    register_method2(c, "set-sprite-image-index", m_set_sprite_image_index);
    register_method3(c, "add-sprite-to-sample", m_add_sprite_to_sample);
    register_method4(c, "add-sprite-sample-to-media", m_add_sprite_sample_to_media);
}

}  // namespace

void movies_module_init() {
    movie_list = nullptr;
    if (quicktime_present) {
        quicktime.enter_movies();
        register_movie_window_class();
        default_qt_port = nullptr;
        quicktime.get_port(&default_qt_port);
        intern_movie_symbols();
        register_movie_class();
        register_method2(window_class(), "draw-picture-file", m_draw_picture_file);
        register_subr0("stop-movies", p_stop_movies);
        register_subr0("close-movies", p_stop_movies);
        register_subr0("movie-present?", p_movie_present_p);
        register_subr0("all-movies", p_all_movies);
        add_root_marker(mark_movie_list);
    }
    register_subr1("get-duration-movie", p_get_duration_movie);
    register_subr0("quicktime?", p_quicktime_p);
    register_subr2("get-picture-file-frame", p_get_picture_file_frame);
}

}  // namespace tolvar
