// The movie engine through the call table, as QuickTime: files and
// movies, their codes, the time on the tick seam, the controller's
// actions, its bar and idle drawing over a real window, pictures of frames
// drawn into a world over a DIB, and the objects it counts alive.
#include <windows.h>

#include <cstring>
#include <string>

#include "tests/support/graphics/dib_surface.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"
#include "tests/support/ui/movie_fixture.h"
#include "ui/movie/engine/engine_controller.h"
#include "ui/movie/engine/movie_engine.h"
#include "ui/movie/quicktime.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

using Engine = EngineTest;

// The names come from quicktime_calls.def, expanded here into one addition per entry, so an entry
// added to that list is checked without a change to this test.
TEST_F(Engine, FillsEveryEntryOfTheTable) {
    int empty = 0;
#define QUICKTIME_CALL(entry, number, exported, result, parameters) empty += quicktime.entry == nullptr;
#include "ui/movie/quicktime_calls.def"
#undef QUICKTIME_CALL
    EXPECT_EQ(empty, 0);
    int32_t version = 0;
    EXPECT_EQ(quicktime.gestalt(qt::four_chars("qtim"), &version), 0);
    EXPECT_GE(version, 0x04000000);
}

TEST_F(Engine, MoviesOfFilesAndTheirCodes) {
    // A baseline instead of an assumed zero: the checks below compare with it, so they count only
    // what this test opens and disposes.
    int32_t live = movie_engine_live_objects();
    qt::OSErr code = 0;
    EXPECT_EQ(open_movie("C:\\no\\such.mov", &code), nullptr);
    EXPECT_EQ(code, qt::FILE_NOT_FOUND);
    // A file that holds no movie, and one cut inside its movie atom.
    ScratchDir scratch;
    write_whole_file(scratch.file("text.mov"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'});
    Bytes rle = read_whole_file(test_movie_file("rle16.mov"));
    // The movie atom of rle16.mov comes last in the file, so losing the last 100 bytes cuts the
    // atom and leaves the samples before it whole.
    write_whole_file(scratch.file("cut.mov"), Bytes(rle.begin(), rle.end() - 100));
    for (const char* name : {"text.mov", "cut.mov"}) {
        EXPECT_EQ(open_movie(scratch.file(name), &code), nullptr) << name;
        EXPECT_EQ(code, qt::NO_MOVIE_FOUND) << name;
    }
    // Every file opened was closed again.
    EXPECT_EQ(movie_engine_live_objects(), live);

    qt::Movie movie = open_movie("two_tracks.mov", &code);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie_engine_live_objects(), live + 1);
    qt::TimeScale scale = quicktime.get_movie_time_scale(movie);
    EXPECT_EQ(quicktime.get_movie_duration(movie), 2 * scale);
    // Starts as ones so that the zeros expected for top and left can only come from the call
    // having written them.
    qt::QdRect box{1, 1, 1, 1};
    quicktime.get_movie_box(movie, &box);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 48);
    EXPECT_EQ(box.right, 64);
    ASSERT_EQ(quicktime.get_movie_track_count(movie), 2);
    qt::OSType types[2] = {0, 0};
    // Tracks count from 1, so with two tracks both 0 and 3 are out of range and answer null, as
    // checked after the loop.
    for (int i = 1; i <= 2; ++i) {
        qt::Track track = quicktime.get_movie_ind_track(movie, i);
        ASSERT_NE(track, nullptr);
        quicktime.get_media_handler_description(quicktime.get_track_media(track), &types[i - 1], nullptr, nullptr);
        EXPECT_EQ(quicktime.get_track_enabled(track), 1);
    }
    EXPECT_EQ(types[0], qt::four_chars("vide"));
    EXPECT_EQ(types[1], qt::four_chars("soun"));
    EXPECT_EQ(quicktime.get_movie_ind_track(movie, 3), nullptr);
    EXPECT_EQ(quicktime.get_movie_ind_track(movie, 0), nullptr);
    qt::Track video = quicktime.get_movie_ind_track(movie, 1);
    quicktime.set_track_enabled(video, 0);
    EXPECT_EQ(quicktime.get_track_enabled(video), 0);

    quicktime.dispose_movie(movie);
    EXPECT_EQ(movie_engine_live_objects(), live);
    // A reference disposed, or never made: -50, never read.
    int made_up = 0;
    // One reference was valid until its disposal, the other points at real memory the engine never
    // handed out. Both have to be refused by looking the reference up, not by following it.
    for (qt::Movie stale : {movie, reinterpret_cast<qt::Movie>(&made_up)}) {
        EXPECT_EQ(quicktime.preroll_movie(stale, 0, 0), qt::PARAMETER_ERROR);
        // A duration has no room for an error code: the call answers 0 and the code is fetched
        // separately through get_movies_error.
        EXPECT_EQ(quicktime.get_movie_duration(stale), 0);
        EXPECT_EQ(quicktime.get_movies_error(), qt::PARAMETER_ERROR);
    }
    EXPECT_EQ(quicktime.get_track_enabled(video), 0);
    EXPECT_EQ(quicktime.close_movie_file(1234), qt::PARAMETER_ERROR);
    // Any other call answers 0 and changes nothing.
    movie = quicktime.new_movie(0);
    EXPECT_EQ(quicktime.preroll_movie(movie, 0, 0x10000), 0);
    EXPECT_EQ(quicktime.update_movie(movie), 0);
    quicktime.dispose_movie(movie);
}

// Time moves only when the test advances the clock, in milliseconds, so each expected time is
// exact. The file lasts two seconds, and expectations are written as fractions of the movie's own
// scale, whatever that is.
TEST_F(Engine, TimeRunsOnTheTickSeamAndStopsOrLoopsAtTheEnd) {
    qt::Movie movie = open_movie("rle16.mov");
    ASSERT_NE(movie, nullptr);
    qt::TimeScale scale = quicktime.get_movie_time_scale(movie);
    qt::QdRect bounds{0, 0, 64, 64};
    qt::MovieController mc = quicktime.new_movie_controller(movie, &bounds, qt::MC_TOP_LEFT_MOVIE);
    ASSERT_NE(mc, nullptr);
    // Asks the controller afresh each time. No idle call is made in this test, so a movie that has
    // run past its end must be found stopped by the query alone.
    auto playing = [&] {
        int32_t flags = 0;
        quicktime.mc_get_controller_info(mc, &flags);
        return (flags & qt::MC_INFO_IS_PLAYING) != 0;
    };
    EXPECT_FALSE(playing());
    // The rate travels in the pointer argument itself, not behind it. It is 16.16 fixed point:
    // 0x10000 is normal speed, 0x20000 double, and a negative value runs backwards.
    EXPECT_EQ(quicktime.mc_do_action(mc, qt::MC_ACTION_PLAY, reinterpret_cast<void*>(0x10000)), 0);
    EXPECT_TRUE(playing());
    clock.advance(500);
    EXPECT_EQ(quicktime.get_movie_time(movie, nullptr), scale / 2);
    qt::TimeRecord now{};
    quicktime.get_movie_time(movie, &now);
    EXPECT_EQ(now.value_lo, uint32_t(scale / 2));
    EXPECT_EQ(now.scale, scale);
    EXPECT_EQ(now.base, quicktime.get_movie_time_base(movie));
    // Double speed, then past the end: stopped there.
    quicktime.mc_do_action(mc, qt::MC_ACTION_PLAY, reinterpret_cast<void*>(0x20000));
    clock.advance(500);
    // The half second already played is kept when the rate changes: 0.5 s + 0.5 s at double speed
    // = 1.5 s. Applying the new rate to the whole elapsed time would give 2 s.
    EXPECT_EQ(quicktime.get_movie_time(movie, nullptr), scale * 3 / 2);
    clock.advance(10000);
    EXPECT_FALSE(playing());
    EXPECT_EQ(quicktime.get_movie_time(movie, nullptr), 2 * scale);
    // Going to a time of another scale; the rate is kept.
    qt::TimeRecord at{1500, 0, 1000, nullptr};
    EXPECT_EQ(quicktime.mc_do_action(mc, qt::MC_ACTION_GO_TO_TIME, &at), 0);
    EXPECT_EQ(quicktime.get_movie_time(movie, nullptr), scale * 3 / 2);
    EXPECT_FALSE(playing());
    // Looping: past the end it starts over and goes on.
    quicktime.mc_do_action(mc, qt::MC_ACTION_SET_LOOPING, reinterpret_cast<void*>(1));
    qt::QtBoolean looping = 0;
    // Setting takes the flag as the pointer's value, while getting writes through the pointer, so
    // this one needs a real address.
    quicktime.mc_do_action(mc, qt::MC_ACTION_GET_LOOPING, &looping);
    EXPECT_EQ(looping, 1);
    quicktime.mc_do_action(mc, qt::MC_ACTION_PLAY, reinterpret_cast<void*>(0x10000));
    clock.advance(1000);
    // From 1.5 s, one more second reaches 2.5 s; less the two seconds of the movie, that leaves
    // 0.5 s. The overshoot is carried into the next round, not dropped.
    EXPECT_EQ(quicktime.get_movie_time(movie, nullptr), scale / 2);
    EXPECT_TRUE(playing());
    // Backwards past the beginning, without looping: stopped at 0.
    quicktime.mc_do_action(mc, qt::MC_ACTION_SET_LOOPING, nullptr);
    quicktime.mc_do_action(mc, qt::MC_ACTION_PLAY, reinterpret_cast<void*>(-0x10000));
    // From 0.5 s, two seconds backwards would be -1.5 s, so the time has to be held at 0.
    clock.advance(2000);
    EXPECT_EQ(quicktime.get_movie_time(movie, nullptr), 0);
    EXPECT_FALSE(playing());
    // Played again at the end, a movie starts over.
    at = qt::TimeRecord{2000, 0, 1000, nullptr};
    quicktime.mc_do_action(mc, qt::MC_ACTION_GO_TO_TIME, &at);
    quicktime.mc_do_action(mc, qt::MC_ACTION_PLAY, reinterpret_cast<void*>(0x10000));
    clock.advance(100);
    // Playing from the very end would stop again at once. The time of 0.1 s shows that the start
    // was taken as 0 before the clock moved.
    EXPECT_EQ(quicktime.get_movie_time(movie, nullptr), scale / 10);
    quicktime.dispose_movie_controller(mc);
    quicktime.dispose_movie(movie);
}

TEST_F(Engine, TheControllersActions) {
    int32_t live = movie_engine_live_objects();
    qt::Movie movie = quicktime.new_movie(0);
    // Rectangles are top, left, bottom, right. The bar takes the lowest 16 rows, so this one
    // leaves the movie a bottom of 110 - 16 = 94, and the next one 50 - 16 = 34.
    qt::QdRect bounds{10, 20, 110, 220};
    qt::MovieController mc = quicktime.new_movie_controller(movie, &bounds, qt::MC_TOP_LEFT_MOVIE | qt::MC_NOT_VISIBLE);
    EXPECT_EQ(movie_engine_live_objects(), live + 2);
    // The movie fills the bounds less the bar.
    qt::QdRect box{};
    quicktime.get_movie_box(movie, &box);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.bottom, 94);
    EXPECT_EQ(box.right, 220);
    qt::QdRect moved{0, 0, 50, 80};
    quicktime.mc_set_controller_bounds_rect(mc, &moved);
    quicktime.get_movie_box(movie, &box);
    EXPECT_EQ(box.bottom, 34);
    EXPECT_EQ(box.right, 80);
    // Unlike the bounds set above, this rectangle is given to the movie whole: its bottom comes
    // out as 110, with no 16 rows taken off for the bar.
    quicktime.mc_position_controller(mc, &bounds, nullptr, 1);
    quicktime.get_movie_box(movie, &box);
    EXPECT_EQ(box.bottom, 110);
    // The volume is kept, never heard.
    EXPECT_EQ(quicktime.mc_do_action(mc, qt::MC_ACTION_SET_VOLUME, reinterpret_cast<void*>(intptr_t(-3))), 0);
    int16_t volume = 0;
    EXPECT_EQ(quicktime.mc_do_action(mc, qt::MC_ACTION_GET_VOLUME, &volume), 0);
    EXPECT_EQ(volume, -3);
    qt::QdRect none{0, 0, 0, 0};
    EXPECT_EQ(quicktime.mc_do_action(mc, qt::MC_ACTION_SET_GROW_BOX_BOUNDS, &none), 0);
    // Action numbers the engine does not carry out are refused with a code, so a caller can tell
    // them from an action that succeeded.
    for (int16_t other : {0, 1, 7, 13, 23, 26, 100}) {
        EXPECT_EQ(quicktime.mc_do_action(mc, other, nullptr), qt::PARAMETER_ERROR) << other;
    }
    // An empty movie played ends at once.
    quicktime.mc_do_action(mc, qt::MC_ACTION_PLAY, reinterpret_cast<void*>(0x10000));
    // All bits set beforehand, so the playing bit can be clear only if the call wrote the flags.
    int32_t flags = -1;
    quicktime.mc_get_controller_info(mc, &flags);
    EXPECT_EQ(flags & qt::MC_INFO_IS_PLAYING, 0);
    // Closed as a component; then unknown.
    EXPECT_EQ(quicktime.close_component(mc), 0);
    EXPECT_EQ(quicktime.close_component(mc), qt::PARAMETER_ERROR);
    EXPECT_EQ(quicktime.mc_do_action(mc, qt::MC_ACTION_GET_VOLUME, &volume), qt::PARAMETER_ERROR);
    // A controller of a movie disposed first controls nothing.
    mc = quicktime.new_movie_controller(movie, &bounds, 1);
    quicktime.dispose_movie(movie);
    // The controller outlives its movie as an object: actions are refused, idling answers 0, and
    // it counts as alive until it is disposed itself.
    EXPECT_EQ(quicktime.mc_do_action(mc, qt::MC_ACTION_PLAY, reinterpret_cast<void*>(0x10000)), qt::PARAMETER_ERROR);
    EXPECT_EQ(quicktime.mc_idle(mc), 0);
    quicktime.dispose_movie_controller(mc);
    EXPECT_EQ(movie_engine_live_objects(), live);
}

TEST_F(Engine, PicturesOfFramesDrawIntoAWorldAsFfmpegDecodedThem) {
    qt::Movie movie = open_movie("raw24.mov");
    ASSERT_NE(movie, nullptr);
    // Taken with the movie already open, so the comparison after the world is disposed shows
    // whether a picture or the world was left behind.
    int32_t live = movie_engine_live_objects();
    DibSurface surface(48, 32, 0x123456);
    qt::GWorldPtr world = nullptr;
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(surface.dc(), OBJ_BITMAP));
    // The world is made over the surface's own bitmap, so what draw_picture paints can be read
    // straight from surface.pixels().
    ASSERT_EQ(quicktime.new_gworld_from_hbitmap(&world, nullptr, nullptr, 0, bitmap, surface.dc()), 0);
    qt::TimeScale scale = quicktime.get_movie_time_scale(movie);
    for (int frame : {0, 3}) {
        // Frames of 1/5 s: the middle of the frame.
        qt::PicHandle picture = quicktime.get_movie_pict(movie, scale * frame / 5 + scale / 10);
        ASSERT_NE(picture, nullptr);
        qt::CGrafPtr saved = nullptr;
        qt::GDHandle device = nullptr;
        // draw_picture is given no target and paints into the current world. The previous one is
        // saved and put back in each round, so the world is no longer current when it is disposed.
        quicktime.get_gworld(&saved, &device);
        quicktime.set_gworld(world, nullptr);
        qt::QdRect box{0, 0, 32, 48};
        quicktime.clip_rect(&box);
        quicktime.draw_picture(picture, &box);
        quicktime.set_gworld(saved, device);
        quicktime.kill_picture(picture);
        std::vector<uint32_t> expected = ffmpeg_frame("raw24", frame, 48, 32);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(surface.pixels(), expected) << "frame " << frame;
    }
    quicktime.dispose_gworld(world);
    EXPECT_EQ(movie_engine_live_objects(), live);
    // The world owned neither: the surface still draws.
    EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP));
    quicktime.dispose_movie(movie);
    // Sound only: no picture.
    movie = open_movie("sound.mov");
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(quicktime.get_movie_pict(movie, 0), nullptr);
    qt::QdRect box{1, 1, 1, 1};
    quicktime.get_movie_box(movie, &box);
    EXPECT_EQ(box.right, 0);
    quicktime.dispose_movie(movie);
}

// A real window the controller draws into.
class EngineWindow : public Engine {
protected:
    // A borderless popup, so client coordinates start at the window's corner and its 80 by 80
    // pixels hold the 64 by 64 controller. It is shown without being activated; a hidden window
    // has no visible pixels for GetPixel to read.
    void SetUp() override {
        Engine::SetUp();
        window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 50, 50, 80, 80, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ShowWindow(window, SW_SHOWNA);
        port = quicktime.create_port_association(window, nullptr, 1);
        // Made current before the movie and its controller, since neither of the calls that make
        // them names a port.
        quicktime.mac_set_port(port);
        movie = open_movie("rle16.mov");
        qt::QdRect bounds{0, 0, 64, 64};
        mc = quicktime.new_movie_controller(movie, &bounds, qt::MC_TOP_LEFT_MOVIE);
        quicktime.set_movie_active(movie, 1);
    }
    // Undone in the reverse order of SetUp: the controller goes before its movie, and the port
    // before the window it belongs to.
    void TearDown() override {
        quicktime.dispose_movie_controller(mc);
        quicktime.dispose_movie(movie);
        quicktime.destroy_port_association(port);
        DestroyWindow(window);
        Engine::TearDown();
    }
    // Reads back what is really in the window. A COLORREF keeps red in its lowest byte, so the
    // channels are taken apart and put together again in the order of the expected pixels.
    uint32_t pixel(int x, int y) {
        HDC dc = GetDC(window);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return rgb_pixel(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    // Wipes the window behind the controller's back, so that anything not white afterwards was
    // drawn since.
    void whiten() {
        HDC dc = GetDC(window);
        RECT all{0, 0, 80, 80};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(window, dc);
    }
    // Compares every fifth pixel each way, 13 by 10 of them. The mask drops the low three bits of
    // each channel because 5-bit colours are widened differently: a full channel may be 0xF8 in
    // one and 0xFF in the other.
    bool frame_shown(int frame) {
        std::vector<uint32_t> expected = ffmpeg_frame("rle16", frame, 64, 48);
        int wrong = 0;
        for (int y = 0; y < 48; y += 5) {
            for (int x = 0; x < 64; x += 5) wrong += (pixel(x, y) & 0xF8F8F8) != (expected[y * 64 + x] & 0xF8F8F8);
        }
        return !expected.empty() && wrong == 0;
    }
    HWND window = nullptr;
    qt::GrafPtr port = nullptr;
    qt::Movie movie = nullptr;
    qt::MovieController mc = nullptr;
};

TEST_F(EngineWindow, DrawsTheFrameAndTheBarAndIdleDrawsOnlyChanges) {
    EXPECT_EQ(quicktime.mc_draw(mc, port), 0);
    EXPECT_TRUE(frame_shown(0));
    // The bar, under the movie: its face, the play triangle, the thumb at
    // the start.
    EXPECT_EQ(pixel(40, 50), engine::BAR_FACE);
    EXPECT_EQ(pixel(5, 56), engine::BAR_INK);
    EXPECT_EQ(pixel(21, 56), engine::BAR_INK);
    // Nothing changed: idle draws nothing.
    whiten();
    EXPECT_EQ(quicktime.mc_idle(mc), 0);
    EXPECT_EQ(pixel(10, 10), WHITE);
    EXPECT_EQ(pixel(40, 50), WHITE);
    // Played to its 7th frame: idle draws that frame and the moved thumb.
    quicktime.mc_do_action(mc, qt::MC_ACTION_PLAY, reinterpret_cast<void*>(0x10000));
    // At ten frames a second, 750 ms falls within frame 7, counted from 0, which lasts from 700 to
    // 800 ms.
    clock.advance(750);
    quicktime.mc_idle(mc);
    EXPECT_TRUE(frame_shown(7));
    EXPECT_EQ(pixel(21, 56), engine::BAR_TRACK) << "the thumb left the start";
    // Stepping back past a sync sample decodes from the one before.
    qt::TimeRecord at{150, 0, 1000, nullptr};
    // A null parameter is a rate of 0, which pauses the movie before its time is set by hand.
    quicktime.mc_do_action(mc, qt::MC_ACTION_PLAY, nullptr);
    quicktime.mc_do_action(mc, qt::MC_ACTION_GO_TO_TIME, &at);
    quicktime.mc_idle(mc);
    // The sync samples of this file are 0 and 12. Frame 1, at 150 ms, therefore needs decoding
    // again from sample 0, while frame 19, at 1950 ms, builds on sample 12.
    EXPECT_TRUE(frame_shown(1));
    at.value_lo = 1950;
    quicktime.mc_do_action(mc, qt::MC_ACTION_GO_TO_TIME, &at);
    quicktime.mc_idle(mc);
    EXPECT_TRUE(frame_shown(19));
}

TEST_F(EngineWindow, ClicksOnTheBarComeAsPlayerEvents) {
    quicktime.mc_draw(mc, port);
    // Builds the message a real click would bring, with the point in client coordinates in lParam
    // and in screen coordinates in pt, and passes it through the same translation. Returns 1 if
    // the controller took the event, 0 if it left it to the caller.
    auto click = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(window, &p);
        MSG message{window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y), 0, p};
        qt::EventRecord event{};
        quicktime.win_event_to_mac_event(&message, &event);
        EXPECT_EQ(event.what, qt::MOUSE_DOWN);
        return quicktime.mc_is_player_event(mc, &event);
    };
    auto playing = [&] {
        int32_t flags = 0;
        quicktime.mc_get_controller_info(mc, &flags);
        return (flags & qt::MC_INFO_IS_PLAYING) != 0;
    };
    // Over the movie: not the controller's.
    EXPECT_EQ(click(30, 20), 0);
    EXPECT_FALSE(playing());
    // The button plays, and pauses.
    EXPECT_EQ(click(6, 56), 1);
    EXPECT_TRUE(playing());
    // No idle call comes between the click and these reads, so handling the click must itself
    // redraw the button.
    EXPECT_EQ(pixel(5, 56), engine::BAR_INK) << "the pause bars";
    EXPECT_EQ(pixel(8, 56), engine::BAR_FACE);
    EXPECT_EQ(click(6, 56), 1);
    EXPECT_FALSE(playing());
    // The slider's end: the movie's end.
    EXPECT_EQ(click(63, 56), 1);
    EXPECT_EQ(quicktime.get_movie_time(movie, nullptr), quicktime.get_movie_duration(movie));
    // An update event of the port draws; of another window, nothing.
    whiten();
    MSG paint{window, WM_PAINT, 0, 0, 0, POINT{0, 0}};
    qt::EventRecord update{};
    quicktime.win_event_to_mac_event(&paint, &update);
    EXPECT_EQ(update.what, qt::UPDATE_EVENT);
    EXPECT_EQ(quicktime.mc_is_player_event(mc, &update), 1);
    // The time now stands at the end, past the span of the last sample, and there the last frame
    // stays on show.
    EXPECT_TRUE(frame_shown(19));
    // Other messages are no event the controller takes.
    MSG move{window, WM_MOUSEMOVE, 0, 0, 0, POINT{0, 0}};
    // Zeroed, since the translation answers 0 for this message; the controller must then decline
    // the event as well.
    qt::EventRecord nothing{};
    EXPECT_EQ(quicktime.win_event_to_mac_event(&move, &nothing), 0);
    EXPECT_EQ(quicktime.mc_is_player_event(mc, &nothing), 0);
}

// The references are dropped on purpose, so only terminate can dispose of these objects. The count
// is then compared with 0 itself, not with a baseline.
TEST_F(Engine, TerminateDisposesWhatIsLeft) {
    open_movie("rle16.mov");
    qt::Movie movie = quicktime.new_movie(0);
    qt::QdRect bounds{0, 0, 10, 10};
    quicktime.new_movie_controller(movie, &bounds, 1);
    EXPECT_GT(movie_engine_live_objects(), 0);
    quicktime.terminate();
    EXPECT_EQ(movie_engine_live_objects(), 0);
    // Started again so that the test does not leave the engine terminated behind it.
    quicktime.initialize(0);
}

}  // namespace
