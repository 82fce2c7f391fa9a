#include "ui/movie/engine/engine_controller.h"

#include <algorithm>
#include <new>

#include "ui/movie/engine/engine_graphics.h"
#include "ui/movie/engine/engine_time.h"
#include "ui/movie/engine/engine_video.h"

namespace tolvar::engine {

void stop_tasking(EngineController& c) {
    if (c.tasked_window) KillTimer(c.tasked_window, TASK_TIMER);
    c.tasked_window = nullptr;
}

namespace {

constexpr qt::OSType SOUND = qt::four_chars("soun");
constexpr int16_t BUTTON_WIDTH = 16;
constexpr int16_t THUMB_WIDTH = 6;

EngineController* controller_of(qt::MovieController reference) {
    return find<EngineController>(reference, Kind::controller);
}

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// The movie fills the bounds less the bar.
void place_movie(EngineController& c) {
    if (!c.movie) return;
    const qt::QdRect& b = c.bounds;
    c.movie->box = qt::QdRect{b.top, b.left, std::max<int16_t>(b.top, clamp16(b.bottom - BAR_HEIGHT)), b.right};
}

qt::QdRect bar_rect(const EngineController& c) {
    const qt::QdRect& b = c.bounds;
    return qt::QdRect{std::max<int16_t>(b.top, clamp16(b.bottom - BAR_HEIGHT)), b.left, b.bottom, b.right};
}

// The slider's track, from after the button to 4 pixels before the end.
void track_span(const EngineController& c, int32_t& left, int32_t& width) {
    qt::QdRect bar = bar_rect(c);
    left = bar.left + BUTTON_WIDTH + 4;
    width = std::max<int32_t>(0, bar.right - 4 - left);
}

int32_t thumb_at(const EngineController& c, int64_t time) {
    int32_t left, width;
    track_span(c, left, width);
    int64_t duration = c.movie ? c.movie->info.duration : 0;
    int32_t travel = std::max<int32_t>(0, width - THUMB_WIDTH);
    if (duration <= 0) return left;
    return left + static_cast<int32_t>(std::clamp<int64_t>(time, 0, duration) * travel / duration);
}

COLORREF colour(uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void fill(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t rgb) {
    if (right <= left || bottom <= top) return;
    RECT r{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour(rgb));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void draw_bar(HDC dc, EngineController& c, int64_t time, bool playing) {
    qt::QdRect bar = bar_rect(c);
    fill(dc, bar.left, bar.top, bar.right, bar.bottom, BAR_FACE);
    fill(dc, bar.left, bar.top, bar.right, bar.top + 1, BAR_INK);
    int32_t x = bar.left, y = bar.top;
    if (playing) {
        fill(dc, x + 5, y + 4, x + 7, y + 13, BAR_INK);
        fill(dc, x + 9, y + 4, x + 11, y + 13, BAR_INK);
    } else {
        for (int32_t i = 0; i < 5; ++i) fill(dc, x + 5 + i, y + 4 + i, x + 6 + i, y + 13 - i, BAR_INK);
    }
    int32_t left, width;
    track_span(c, left, width);
    fill(dc, left, y + 7, left + width, y + 9, BAR_TRACK);
    int32_t thumb = thumb_at(c, time);
    fill(dc, thumb, y + 3, std::min(thumb + THUMB_WIDTH, left + width), y + 13, BAR_INK);
}

// The movie's frame, and the bar when it shows, into the port.
void draw_all(EngineController& c, EnginePort* port) {
    if (!c.movie) return;
    EngineMovie& m = *c.movie;
    int64_t time = movie_time_now(m);
    bool playing = m.rate != 0;
    with_port_dc(port, [&](HDC dc) {
        draw_movie_frames(m, time, dc, m.box);
        if (c.visible) draw_bar(dc, c, time, playing);
    });
    c.drawn_sample = shown_sample(m, time);
    c.drawn_thumb = thumb_at(c, time);
    c.drawn_playing = playing;
}

constexpr UINT TASK_INTERVAL_MS = 16;

HWND task_window(const EngineController& c) {
    return c.port && c.port->window && IsWindow(c.port->window) ? c.port->window : nullptr;
}

// The timer runs while the movie plays, and only then.
void task(EngineController& c) {
    bool plays = c.movie && c.movie->rate != 0;
    HWND window = plays ? task_window(c) : nullptr;
    if (window == c.tasked_window) return;
    stop_tasking(c);
    if (window && SetTimer(window, TASK_TIMER, TASK_INTERVAL_MS, nullptr)) c.tasked_window = window;
}

qt::MovieController new_movie_controller(qt::Movie reference, const qt::QdRect* bounds, int32_t flags) {
    EngineMovie* m = find<EngineMovie>(reference, Kind::movie);
    if (!m || !bounds) {
        last_movies_error = qt::PARAMETER_ERROR;
        return nullptr;
    }
    auto* c = new (std::nothrow) EngineController;
    if (!c) {
        last_movies_error = qt::MEMORY_FULL;
        return nullptr;
    }
    c->movie = m;
    c->port = m->port ? m->port : port_in_use;
    c->bounds = *bounds;
    c->flags = flags;
    c->visible = !(flags & qt::MC_NOT_VISIBLE);
    place_movie(*c);
    try {
        register_object(c, true);
    } catch (const std::bad_alloc&) {
        delete c;
        last_movies_error = qt::MEMORY_FULL;
        return nullptr;
    }
    last_movies_error = qt::NO_ERR;
    return reference_of<qt::MovieController>(c);
}

void free_controller(EngineController* c) {
    stop_tasking(*c);
    unregister_object(c, true);
    delete c;
}

void dispose_movie_controller(qt::MovieController reference) {
    if (EngineController* c = controller_of(reference)) free_controller(c);
}

qt::OSErr close_component(qt::MovieController reference) {
    EngineController* c = controller_of(reference);
    if (!c) return qt::PARAMETER_ERROR;
    free_controller(c);
    return qt::NO_ERR;
}

qt::ComponentResult mc_set_visible(qt::MovieController reference, qt::QtBoolean visible) {
    EngineController* c = controller_of(reference);
    if (!c) return qt::PARAMETER_ERROR;
    c->visible = visible != 0;
    c->drawn_thumb = -1;
    return 0;
}

qt::ComponentResult mc_set_controller_bounds_rect(qt::MovieController reference, const qt::QdRect* bounds) {
    EngineController* c = controller_of(reference);
    if (!c || !bounds) return qt::PARAMETER_ERROR;
    c->bounds = *bounds;
    place_movie(*c);
    c->drawn_sample = -2;
    c->drawn_thumb = -1;
    return 0;
}

qt::ComponentResult mc_position_controller(qt::MovieController reference, const qt::QdRect* movie_rect,
                                           const qt::QdRect* controller_rect, int32_t) {
    EngineController* c = controller_of(reference);
    if (!c || !movie_rect) return qt::PARAMETER_ERROR;
    qt::QdRect b = *movie_rect;
    b.bottom = clamp16(b.bottom + BAR_HEIGHT);
    if (controller_rect) {
        b = qt::QdRect{std::min(movie_rect->top, controller_rect->top), std::min(movie_rect->left, controller_rect->left),
                       std::max(movie_rect->bottom, controller_rect->bottom),
                       std::max(movie_rect->right, controller_rect->right)};
    }
    c->bounds = b;
    if (c->movie) c->movie->box = *movie_rect;
    c->drawn_sample = -2;
    c->drawn_thumb = -1;
    return 0;
}

qt::ComponentResult mc_draw(qt::MovieController reference, qt::GrafPtr port) {
    EngineController* c = controller_of(reference);
    if (!c) return qt::PARAMETER_ERROR;
    EnginePort* target = find<EnginePort>(port, Kind::port);
    draw_all(*c, target ? target : c->port);
    return 0;
}

qt::ComponentResult mc_activate(qt::MovieController reference, qt::GrafPtr port, qt::QtBoolean activate) {
    EngineController* c = controller_of(reference);
    if (!c) return qt::PARAMETER_ERROR;
    if (EnginePort* p = find<EnginePort>(port, Kind::port)) c->port = p;
    c->active = activate != 0;
    task(*c);
    return 0;
}

// A changed frame and a moved position drawn: nothing else, so that an
// idle pass over a movie that stands still draws and decodes nothing.
void idle(EngineController* c) {
    if (!c->movie) return;
    EngineMovie& m = *c->movie;
    int64_t time = movie_time_now(m);
    bool playing = m.rate != 0;
    int64_t sample = shown_sample(m, time);
    int32_t thumb = thumb_at(*c, time);
    bool frame_changed = m.active && sample != c->drawn_sample;
    bool bar_changed = c->visible && (thumb != c->drawn_thumb || playing != c->drawn_playing);
    if (!frame_changed && !bar_changed) return;
    with_port_dc(c->port, [&](HDC dc) {
        if (frame_changed) draw_movie_frames(m, time, dc, m.box);
        if (bar_changed) draw_bar(dc, *c, time, playing);
    });
    if (frame_changed) c->drawn_sample = sample;
    c->drawn_thumb = thumb;
    c->drawn_playing = playing;
}

qt::ComponentResult mc_idle(qt::MovieController reference) {
    EngineController* c = controller_of(reference);
    if (!c) return qt::PARAMETER_ERROR;
    idle(c);
    task(*c);
    return 0;
}

// A press on the bar: the button plays or pauses, the slider goes to its
// time.
bool press_bar(EngineController& c, const qt::EventRecord& event) {
    if (!c.visible || !c.movie || !c.port || !c.port->window) return false;
    POINT p{event.where.h, event.where.v};
    ScreenToClient(c.port->window, &p);
    qt::QdRect bar = bar_rect(c);
    if (p.x < bar.left || p.x >= bar.right || p.y < bar.top || p.y >= bar.bottom) return false;
    EngineMovie& m = *c.movie;
    if (p.x < bar.left + BUTTON_WIDTH) {
        if (m.rate != 0) set_movie_rate(m, 0);
        else set_movie_rate(m, m.info.preferred_rate ? m.info.preferred_rate : 0x10000);
    } else {
        int32_t left, width;
        track_span(c, left, width);
        int32_t travel = std::max<int32_t>(1, width - THUMB_WIDTH);
        int64_t along = std::clamp<int64_t>(p.x - left - THUMB_WIDTH / 2, 0, travel);
        set_movie_time(m, along * m.info.duration / travel);
    }
    draw_all(c, c.port);
    task(c);
    return true;
}

qt::ComponentResult mc_is_player_event(qt::MovieController reference, const qt::EventRecord* event) {
    EngineController* c = controller_of(reference);
    if (!c || !event) return 0;
    switch (event->what) {
    case qt::NULL_EVENT:
        // The tasking timer of this controller's port.
        if (!c->port || event->message != reinterpret_cast<uint32_t>(c->port)) return 0;
        idle(c);
        task(*c);
        return 0;
    case qt::MOUSE_DOWN: return press_bar(*c, *event) ? 1 : 0;
    case qt::UPDATE_EVENT:
        if (!c->port || event->message != reinterpret_cast<uint32_t>(c->port)) return 0;
        draw_all(*c, c->port);
        return 1;
    default: return 0;
    }
}

qt::ComponentResult mc_do_action(qt::MovieController reference, int16_t action, void* parameter) {
    EngineController* c = controller_of(reference);
    if (!c) return qt::PARAMETER_ERROR;
    EngineMovie* m = c->movie;
    switch (action) {
    case qt::MC_ACTION_PLAY:
        if (!m) return qt::PARAMETER_ERROR;
        set_movie_rate(*m, static_cast<qt::Fixed>(reinterpret_cast<intptr_t>(parameter)));
        task(*c);
        return 0;
    case qt::MC_ACTION_GO_TO_TIME: {
        auto* t = static_cast<const qt::TimeRecord*>(parameter);
        if (!m || !t || t->scale <= 0) return qt::PARAMETER_ERROR;
        int64_t value = static_cast<int64_t>(uint64_t(uint32_t(t->value_hi)) << 32 | t->value_lo);
        set_movie_time(*m, rescale_time(value, m->info.time_scale, static_cast<uint32_t>(t->scale)));
        return 0;
    }
    case qt::MC_ACTION_SET_VOLUME:
        c->volume = static_cast<int16_t>(reinterpret_cast<intptr_t>(parameter));
        return 0;
    case qt::MC_ACTION_GET_VOLUME:
        if (!parameter) return qt::PARAMETER_ERROR;
        *static_cast<int16_t*>(parameter) = c->volume;
        return 0;
    case qt::MC_ACTION_SET_LOOPING:
        if (!m) return qt::PARAMETER_ERROR;
        movie_time_now(*m);
        m->looping = parameter != nullptr;
        return 0;
    case qt::MC_ACTION_GET_LOOPING:
        if (!m || !parameter) return qt::PARAMETER_ERROR;
        *static_cast<qt::QtBoolean*>(parameter) = m->looping ? 1 : 0;
        return 0;
    case qt::MC_ACTION_SET_GROW_BOX_BOUNDS:
        if (!parameter) return qt::PARAMETER_ERROR;
        c->grow_box = *static_cast<const qt::QdRect*>(parameter);
        return 0;
    default: return qt::PARAMETER_ERROR;
    }
}

qt::ComponentResult mc_get_controller_info(qt::MovieController reference, int32_t* flags) {
    EngineController* c = controller_of(reference);
    if (!c || !flags) return qt::PARAMETER_ERROR;
    *flags = 0;
    if (EngineMovie* m = c->movie) {
        movie_time_now(*m);
        if (m->rate != 0) *flags |= qt::MC_INFO_IS_PLAYING;
        if (m->looping) *flags |= qt::MC_INFO_IS_LOOPING;
        for (const TrackInfo& t : m->info.tracks) {
            if (t.media_type == SOUND) *flags |= qt::MC_INFO_HAS_SOUND;
        }
    }
    return 0;
}

}  // namespace

void fill_controller_entries(qt::Calls& calls) {
    calls.new_movie_controller = new_movie_controller;
    calls.dispose_movie_controller = dispose_movie_controller;
    calls.close_component = close_component;
    calls.mc_is_player_event = mc_is_player_event;
    calls.mc_do_action = mc_do_action;
    calls.mc_set_visible = mc_set_visible;
    calls.mc_set_controller_bounds_rect = mc_set_controller_bounds_rect;
    calls.mc_draw = mc_draw;
    calls.mc_activate = mc_activate;
    calls.mc_idle = mc_idle;
    calls.mc_position_controller = mc_position_controller;
    calls.mc_get_controller_info = mc_get_controller_info;
}

void close_controllers() {
    for (Object* o : objects_of(Kind::controller)) free_controller(static_cast<EngineController*>(o));
}

}  // namespace tolvar::engine
