#include "ui/movie/movie_object.h"

#include "core/errors.h"
#include "core/eval.h"
#include "core/rooted_value.h"
#include "core/symbols.h"
#include "library/native_objects.h"
#include "library/native_properties.h"
#include "system/pathnames.h"
#include "ui/window/keyboard_focus.h"
#include "ui/movie/movie_list.h"
#include "ui/movie/movie_references.h"
#include "ui/movie/movie_window.h"
#include "ui/movie/quicktime.h"
#include "ui/window/invalidation.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_tree.h"

namespace tolvar {

qt::GrafPtr default_qt_port = nullptr;
MovieSymbols movie_symbols{nil, nil, nil, nil, nil, nil};

void intern_movie_symbols() {
    auto s = [](const char* name) { return define_global(name, no_value); };
    movie_symbols.pathname = s("pathname");
    movie_symbols.controller_p = s("controller?");
    movie_symbols.looping_p = s("looping?");
    movie_symbols.playing_end = s("playing-end");
    movie_symbols.playing_start = s("playing-start");
    movie_symbols.auto_place = s("auto-place");
}

qt::QdRect movie_qd_rect(const RECT& r) {
    return qt::QdRect{static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
                      static_cast<int16_t>(r.right)};
}

RECT movie_windows_rect(const qt::QdRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

int32_t movie_milliseconds(qt::TimeValue time, qt::TimeScale scale) {
    // Stored to memory at each step: the x87 unit would keep more.
    volatile float units = static_cast<float>(time);
    volatile float seconds = units / static_cast<float>(scale);
    volatile float ms = seconds * 1000.0f;
    float v = ms;
    if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

qt::Movie read_movie_file(Value pathname, int8_t permission) {
    RootedValue path(pathname);
    qt::FSSpec spec{};
    quicktime.fs_make_fs_spec(0, 0, pathname_to_os_string(path), &spec);
    int16_t file = 0;
    qt::OSErr code = quicktime.open_movie_file(&spec, &file, permission);
    if (code != 0) raise_error(ERR_TYPE, cons(path, make_fixnum(code)));
    qt::Movie movie = nullptr;
    code = quicktime.new_movie_from_file(&movie, file, nullptr, nullptr, 0, nullptr);
    // Closed whatever the read gave.
    quicktime.close_movie_file(file);
    if (code != 0) {
        if (movie) quicktime.dispose_movie(movie);
        raise_error(ERR_TYPE, cons(path, make_fixnum(code)));
    }
    return movie;
}

MovieObject* movie_object_of(Value language_object) {
    WindowObject* w = window_of(language_object);
    if (!w->is_movie()) raise_error(ERR_TYPE, language_object);
    return static_cast<MovieObject*>(w);
}

Value movie_factory() { return make_native_object<MovieObject>(); }

MovieObject::MovieObject() = default;

const char* MovieObject::class_name() { return MOVIE_CLASS_NAME; }

void MovieObject::make_empty_movie() {
    quicktime.mac_set_port(movie_port);
    movie = quicktime.new_movie(0);
    if (!movie) return;
    qt::QdRect bounds = movie_qd_rect(frame_rect);
    controller = quicktime.new_movie_controller(movie, &bounds, qt::MC_TOP_LEFT_MOVIE);
}

void MovieObject::open() {
    WindowObject::open();
    movie_port = quicktime.create_port_association(hwnd, nullptr, 1);
    controller_shown = is_true_value(cpp_object_property(this, movie_symbols.controller_p));
    looping = is_true_value(cpp_object_property(this, movie_symbols.looping_p));
    if (cpp_object_property(this, movie_symbols.pathname) == nil) {
        make_empty_movie();
    } else {
        movie = nullptr;
        controller = nullptr;
    }
    start_pending = 0;
    playing = 0;
    link_movie(this);
}

void MovieObject::dispose_movie(bool close_component) {
    if (controller) {
        if (close_component) quicktime.close_component(controller);
        else quicktime.dispose_movie_controller(controller);
    }
    if (movie) {
        forget_movie_references(movie);
        quicktime.dispose_movie(movie);
    }
    controller = nullptr;
    movie = nullptr;
}

void MovieObject::load_from_pathname(Value pathname) {
    dispose_movie(true);
    if (pathname == nil) {
        make_empty_movie();
        natural_rect = RECT{0, 0, 100, 0};
        return;
    }
    quicktime.mac_set_port(movie_port);
    movie = read_movie_file(pathname, 1);
    qt::QdRect box{0, 0, 0, 0};
    quicktime.get_movie_box(movie, &box);
    natural_rect = movie_windows_rect(box);
    if (natural_rect.right == 0) natural_rect.right = 100;
    qt::QdRect bounds = movie_qd_rect(frame_rect);
    int32_t flags = controller_shown ? qt::MC_TOP_LEFT_MOVIE : qt::MC_TOP_LEFT_MOVIE | qt::MC_NOT_VISIBLE;
    controller = quicktime.new_movie_controller(movie, &bounds, flags);
    if (controller) {
        qt::QdRect no_grow_box{0, 0, 0, 0};
        quicktime.mc_do_action(controller, qt::MC_ACTION_SET_GROW_BOX_BOUNDS, &no_grow_box);
        if (controller_shown) quicktime.mc_position_controller(controller, &bounds, nullptr, flags);
    }
    set_looping(looping);
    if (window_is_user_visible(this)) {
        quicktime.set_movie_active(movie, 1);
        if (controller_shown && controller) quicktime.mc_activate(controller, movie_port, 1);
    }
    TreeWalk walk;
    send_to_object(language_object, movie_symbols.auto_place);
    if (window_alive(this)) set_controller_bounds();
}

void MovieObject::destroy() {
    TreeWalk walk;
    if (!window_alive(this)) return;
    if (focus_window == this) set_focus_window(nullptr);
    if (!window_alive(this)) return;
    unlink_movie(this);
    dispose_offscreen();
    dispose_movie(false);
    quicktime.mac_set_port(default_qt_port);
    if (movie_port) quicktime.destroy_port_association(movie_port);
    movie_port = nullptr;
    WindowObject::destroy();
}

void MovieObject::after_hide() {
    stop();
    if (movie) quicktime.set_movie_active(movie, 0);
    if (controller) {
        quicktime.mc_activate(controller, movie_port, 0);
        quicktime.mc_set_visible(controller, 0);
    }
    WindowObject::after_hide();
}

void MovieObject::deactivate() {
    stop();
    WindowObject::deactivate();
}

void MovieObject::size_update(int32_t old_width, int32_t old_height) {
    WindowObject::size_update(old_width, old_height);
    set_controller_bounds();
    make_offscreen();
}

void MovieObject::replace_offscreen(WindowObject* new_owner, WindowObject* old_owner) {
    WindowObject::replace_offscreen(new_owner, old_owner);
    if (!new_owner) dispose_offscreen();
    else if (!old_owner) make_offscreen();
}

void MovieObject::set_controller_bounds() {
    if (!controller) return;
    qt::QdRect rect = movie_qd_rect(frame_rect);
    if (!controller_shown) rect.bottom = static_cast<int16_t>(rect.bottom + 16);
    quicktime.mc_set_controller_bounds_rect(controller, &rect);
    InvalRect(this, bounds, true);
}

POINT MovieObject::standard_size() const {
    return POINT{natural_rect.right - natural_rect.left,
                 natural_rect.bottom - natural_rect.top + (controller_shown ? 16 : 0)};
}

}  // namespace tolvar
