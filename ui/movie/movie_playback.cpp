// A movie's playback, idle and drawing. The controller plays the movie;
// what the view adds is a start deferred to the next idle, the
// notifications playing-start and playing-end, the stops, time in
// milliseconds, and a second way of drawing for views drawn into an
// offscreen or printed: the frame as a picture, drawn into a DIB section
// through a QuickTime offscreen world and copied to the port.
#include <algorithm>

#include "core/eval.h"
#include "graphics/current_port.h"
#include "graphics/seams.h"
#include "graphics/offscreen_world.h"
#include "graphics/palette.h"
#include "ui/events/event_pump.h"
#include "ui/events/painting.h"
#include "ui/movie/movie_list.h"
#include "ui/movie/movie_object.h"
#include "ui/movie/movie_playback.h"
#include "ui/movie/quicktime.h"
#include "ui/window/invalidation.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

constexpr int16_t BAR_HEIGHT = 16;

void* as_parameter(intptr_t v) { return reinterpret_cast<void*>(v); }

}  // namespace

void MovieObject::start() {
    preroll_on_start = 1;
    start_pending = 1;
}

void MovieObject::play() {
    preroll_on_start = 0;
    start_pending = 1;
}

void MovieObject::stop() {
    if (start_pending) {
        start_pending = 0;
        return;
    }
    if (!is_done()) quicktime.mc_do_action(controller, qt::MC_ACTION_PLAY, as_parameter(0));
}

bool MovieObject::is_done() {
    if (start_pending) return false;
    if (!controller) return true;
    int32_t flags = 0;
    quicktime.mc_get_controller_info(controller, &flags);
    return !(flags & qt::MC_INFO_IS_PLAYING);
}

void MovieObject::go_to_beginning() {
    stop();
    if (!controller || !movie) return;
    qt::TimeRecord time{0, 0, 1, quicktime.get_movie_time_base(movie)};
    quicktime.mc_do_action(controller, qt::MC_ACTION_GO_TO_TIME, &time);
}

void MovieObject::go_to(int32_t ms) {
    if (!controller || !movie) return;
    // Before the beginning is the beginning.
    qt::TimeRecord time{static_cast<uint32_t>(std::max(ms, 0)), 0, 1000, quicktime.get_movie_time_base(movie)};
    quicktime.mc_do_action(controller, qt::MC_ACTION_GO_TO_TIME, &time);
}

void MovieObject::go_to_end() {
    stop();
    go_to(get_duration());
}

void MovieObject::preroll() {
    if (movie) quicktime.preroll_movie(movie, 0, 0);
}

void MovieObject::set_looping(bool flag) {
    looping = flag;
    if (controller) quicktime.mc_do_action(controller, qt::MC_ACTION_SET_LOOPING, as_parameter(flag ? 1 : 0));
}

bool MovieObject::get_looping() {
    qt::QtBoolean answer = 0;
    if (controller) quicktime.mc_do_action(controller, qt::MC_ACTION_GET_LOOPING, &answer);
    return answer != 0;
}

int16_t MovieObject::get_volume() {
    int16_t volume = 0;
    if (controller) quicktime.mc_do_action(controller, qt::MC_ACTION_GET_VOLUME, &volume);
    return volume;
}

void MovieObject::set_volume(int16_t volume) {
    if (controller) quicktime.mc_do_action(controller, qt::MC_ACTION_SET_VOLUME, as_parameter(volume));
}

void MovieObject::set_controller(bool shown) {
    controller_shown = shown;
    if (!controller) return;
    quicktime.mc_set_visible(controller, shown ? 1 : 0);
    TreeWalk walk;
    send_to_object(language_object, movie_symbols.auto_place);
    if (window_alive(this)) set_controller_bounds();
}

int32_t MovieObject::get_time() {
    if (!movie) return 0;
    return movie_milliseconds(quicktime.get_movie_time(movie, nullptr), quicktime.get_movie_time_scale(movie));
}

int32_t MovieObject::get_duration() {
    if (!movie) return 0;
    return movie_milliseconds(quicktime.get_movie_duration(movie), quicktime.get_movie_time_scale(movie));
}

RECT MovieObject::get_rect() {
    qt::QdRect box{0, 0, 0, 0};
    if (movie) quicktime.get_movie_box(movie, &box);
    return movie_windows_rect(box);
}

void MovieObject::idle() {
    TreeWalk walk;
    if (start_pending && movie) {
        quicktime.set_movie_active(movie, 1);
        if (controller) quicktime.mc_activate(controller, movie_port, 1);
        if (preroll_on_start) preroll();
        if (controller) {
            quicktime.mc_do_action(controller, qt::MC_ACTION_PLAY,
                                   as_parameter(quicktime.get_movie_preferred_rate(movie)));
        }
    }
    start_pending = 0;
    if (!playing) {
        if (!is_done()) {
            playing = 1;
            send_to_object_protected(language_object, movie_symbols.playing_start);
            if (!window_alive(this)) return;
        }
    } else if (is_done()) {
        playing = 0;
        if (WindowObject* owner = offscreen_owner; owner && !transparent) {
            OffscreenWorld* drawn = owner->drawing_offscreen;
            bool nothing_pending = !drawn || IsRectEmpty(&drawn->update_rect);
            uint8_t fresh = owner->freshly_rendered;
            InvalRect(this, bounds, true);
            if (nothing_pending) {
                render_offscreen_updates(owner);
                if (window_alive(owner)) owner->freshly_rendered = fresh;
            }
            if (!window_alive(this)) return;
        }
        send_to_object_protected(language_object, movie_symbols.playing_end);
        if (!window_alive(this)) return;
    }
    if (controller && controller_shown && window_is_user_visible(this)) quicktime.mc_idle(controller);
}

void MovieObject::paint_native() {
    if (!movie) return;
    quicktime.set_movie_active(movie, 1);
    if (controller_shown && controller) {
        quicktime.mc_activate(controller, movie_port, 1);
        quicktime.mc_set_visible(controller, 1);
    }
    if (offscreen_owner && !controller_shown && is_done()) return;
    quicktime.update_movie(movie);
    if (controller) quicktime.mc_draw(controller, movie_port);
}

void MovieObject::paint() {
    if (!movie || !(offscreen_owner || current_port.print_port)) return;
    qt::PicHandle picture = quicktime.get_movie_pict(movie, quicktime.get_movie_time(movie, nullptr));
    if (!picture) return;
    qt::QdRect box{0, 0, 0, 0};
    quicktime.get_movie_box(movie, &box);
    box = qt::QdRect{0, 0, static_cast<int16_t>(box.bottom - box.top), static_cast<int16_t>(box.right - box.left)};
    if (frame_world) {
        qt::CGrafPtr saved_port = nullptr;
        qt::GDHandle saved_device = nullptr;
        quicktime.get_gworld(&saved_port, &saved_device);
        quicktime.set_gworld(frame_world, nullptr);
        quicktime.clip_rect(&box);
        quicktime.draw_picture(picture, &box);
        quicktime.set_gworld(saved_port, saved_device);
        int32_t height = bounds.bottom - bounds.top - (controller_shown ? BAR_HEIGHT : 0);
        if (current_port.dc) {
            BitBlt(current_port.dc, bounds.left, bounds.top, bounds.right - bounds.left, height, frame_dc, 0, 0,
                   SRCCOPY);
        }
    }
    quicktime.kill_picture(picture);
}

void MovieObject::make_offscreen() {
    if (!offscreen_owner) return;
    dispose_offscreen();
    HDC screen = get_display_dc();
    DisplayFacts facts;
    seam::read_display(screen, facts);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = bounds.right - bounds.left;
    info.header.biHeight = -(bounds.bottom - bounds.top + 1);
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(std::max(facts.bits_per_pixel, 8));
    info.header.biCompression = BI_RGB;
    if (info.header.biBitCount == 8) {
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY& e = palette_table.entries[i];
            info.colours[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
    }
    frame_bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (frame_bitmap) {
        frame_dc = CreateCompatibleDC(screen);
        if (!frame_dc) {
            DeleteObject(frame_bitmap);
            frame_bitmap = nullptr;
        } else {
            frame_dc_bitmap_ = static_cast<HBITMAP>(SelectObject(frame_dc, frame_bitmap));
            if (quicktime.new_gworld_from_hbitmap(&frame_world, nullptr, nullptr, 0, frame_bitmap, frame_dc) != 0) {
                frame_world = nullptr;
                SelectObject(frame_dc, frame_dc_bitmap_);
                DeleteDC(frame_dc);
                DeleteObject(frame_bitmap);
                frame_dc = nullptr;
                frame_bitmap = nullptr;
            }
        }
    }
    release_display_dc(screen);
}

// The world owns neither the bitmap nor the DC: the DC's own bitmap is
// selected back before both go.
void MovieObject::dispose_offscreen() {
    if (!frame_world) return;
    quicktime.dispose_gworld(frame_world);
    SelectObject(frame_dc, frame_dc_bitmap_);
    DeleteDC(frame_dc);
    DeleteObject(frame_bitmap);
    frame_world = nullptr;
    frame_dc = nullptr;
    frame_bitmap = nullptr;
    frame_dc_bitmap_ = nullptr;
}

void stop_all_movies() {
    each_movie([](MovieObject* m) { m->stop(); });
    process_events(0);
}

}  // namespace tolvar
