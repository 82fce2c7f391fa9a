// The movie view over real windows, under the engine: what its open, load
// and destruction ask of QuickTime and in which order, the failures of a
// load, its size, the playback state machine and its notifications, the
// stops, the movie list walked while notifications destroy movies, the
// window procedure's rules, the frame offscreen, and the frames it shows.
#include <windows.h>

#include <string>
#include <vector>

#include "core/eval.h"
#include "core/object_records.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "graphics/seams.h"
#include "graphics/offscreen_world.h"
#include "graphics/palette.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui/movie_fixture.h"
#include "tests/support/ui/quicktime_recorder.h"
#include "ui/window/keyboard_focus.h"
#include "ui/movie/engine/engine_controller.h"
#include "ui/movie/engine/movie_engine.h"
#include "ui/movie/movie_list.h"
#include "ui/movie/quicktime.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class MovieView : public MovieTest {
protected:
    static Value send_to(const char* name, const std::string& message) {
        return eval_text(("(send (window-named '" + std::string(name) + " test-kept-windows) " + message + ")").c_str());
    }
    static std::string answer(const char* name, const std::string& message) { return printed(send_to(name, message)); }
    // A view "m" of 64 x 64 at (10, 10) in the system window (or at x), shown,
    // with a file's movie under a visible bar.
    MovieObject* shown_movie(const char* name = "m", const std::string& file = "rle16.mov",
                             const std::string& properties = ":controller? t", int x = 10) {
        if (!sys) open_tree();
        MovieObject* m = open_movie(name, "s", ":pathname \"x\" :size '(64 . 64) :position '(10 . " +
                                                   std::to_string(x) + ") " + properties);
        show(m);
        if (!file.empty()) {
            EXPECT_EQ(load(name, file), "");
        }
        pump();
        events();
        return m;
    }
    // The frame of the test movie the view shows at (0, 0), compared at 5
    // bits a channel every 3 pixels.
    bool shows_frame(MovieObject* m, const std::string& movie, int frame, int width, int height, int dx = 0, int dy = 0) {
        std::vector<uint32_t> expected = ffmpeg_frame(movie, frame, width, height);
        if (expected.empty()) return false;
        int wrong = 0;
        for (int y = 0; y < height; y += 3) {
            for (int x = 0; x < width; x += 3) {
                wrong += (view_pixel(m, x + dx, y + dy) & 0xF8F8F8) != (expected[y * width + x] & 0xF8F8F8);
            }
        }
        return wrong == 0;
    }
};

// A class's method: in its table, or the symbol's own when the class is
// the one owner of the name.
Value method_of(Value klass, const char* name) {
    Value selector = sym(name);
    Value e = class_method_entry(klass, selector);
    if (e != unbound) return e;
    const SymbolRecord* r = symbol_record(selector);
    return r->owner == klass ? r->value : unbound;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool contains(const std::vector<std::string>& calls, const std::string& prefix) {
    for (const std::string& c : calls) {
        if (c.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

TEST_F(MovieView, OpenedWithoutPathnameAnEmptyMovieUnderAVisibleBar) {
    open_tree();
    QuickTimeRecorder recorder;
    MovieObject* m = open_movie("m", "s", ":pathname nil :controller? nil :size '(50 . 80)");
    std::vector<std::string> calls = recorder.take();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].substr(0, 24), "create_port_association ");
    EXPECT_EQ(calls[0].substr(calls[0].size() - 4), " 0 1") << calls[0];
    EXPECT_EQ(calls[1], "mac_set_port " + recorder.label(m->movie_port));
    EXPECT_EQ(calls[2], "new_movie 0");
    // Whatever controller? says: flags 1, at the frame rect.
    EXPECT_EQ(calls[3], "new_movie_controller " + recorder.label(m->movie) + " (0 0 50 80) 1");
    EXPECT_NE(m->controller, nullptr);
    EXPECT_FALSE(m->controller_shown);
    EXPECT_EQ(movie_list, m);
    EXPECT_EQ(std::string(m->class_name()), "TolvarMovieClass");
    char name[64];
    GetClassNameA(m->hwnd, name, sizeof name);
    EXPECT_STREQ(name, "TolvarMovieClass");
    // With a pathname: nothing until it is loaded.
    MovieObject* other = open_movie("n", "s", ":pathname \"x\"");
    EXPECT_EQ(other->movie, nullptr);
    EXPECT_EQ(other->controller, nullptr);
    EXPECT_EQ(movie_list, other);
    EXPECT_EQ(other->next_movie, m);
    EXPECT_EQ(answer("n", "done?"), "t");
}

TEST_F(MovieView, ALoadAsksQuickTimeInOrder) {
    open_tree();
    MovieObject* m = open_movie("m", "s", ":pathname \"x\" :controller? t :looping? t :size '(64 . 64)");
    show(m);
    QuickTimeRecorder recorder;
    ASSERT_EQ(load("m", "rle16.mov"), "");
    std::vector<std::string> calls = recorder.take();
    std::string path = test_movie_file("rle16.mov");
    std::string port = recorder.label(m->movie_port), movie = recorder.label(m->movie),
                controller = recorder.label(m->controller);
    std::vector<std::string> expected = {
        "mac_set_port " + port,
        "fs_make_fs_spec 0 0 " + path + " &",
        "open_movie_file " + path + " & 1",
        "new_movie_from_file & 1 0 0 0 0",
        "close_movie_file 1",
        "get_movie_box " + movie + " &",
        "new_movie_controller " + movie + " (0 0 64 64) 1",
        "mc_do_action " + controller + " 25 (0 0 0 0)",
        "mc_position_controller " + controller + " (0 0 64 64) 0 1",
        "mc_do_action " + controller + " 21 1",
        "set_movie_active " + movie + " 1",
        "mc_activate " + controller + " " + port + " 1",
        "mc_set_controller_bounds_rect " + controller + " (0 0 64 64)",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(events(), "((auto-place m))");
    EXPECT_EQ(m->natural_rect.right, 64);
    EXPECT_EQ(m->natural_rect.bottom, 48);
    EXPECT_EQ(answer("m", "standard-size"), "(64 . 64)");
    EXPECT_EQ(answer("m", "get-looping?"), "t");

    // Without the bar, hidden: flags 9, not positioned, not activated; the
    // bounds reach 16 pixels below the view. A reload closes the old
    // controller as a component, then disposes the movie.
    send_to("m", "hide");
    m->controller_shown = 0;
    recorder.take();
    ASSERT_EQ(load("m", "rle16.mov"), "");
    calls = recorder.take();
    EXPECT_EQ(calls[0], "close_component " + controller);
    EXPECT_EQ(calls[1], "dispose_movie " + movie);
    EXPECT_TRUE(contains(calls, "new_movie_controller " + recorder.label(m->movie) + " (0 0 64 64) 9"));
    EXPECT_FALSE(contains(calls, "mc_position_controller"));
    EXPECT_FALSE(contains(calls, "set_movie_active"));
    EXPECT_EQ(calls.back(), "mc_set_controller_bounds_rect " + recorder.label(m->controller) + " (0 0 80 64)");
    EXPECT_EQ(answer("m", "standard-size"), "(48 . 64)");
    // Loaded with nil: an empty movie again.
    ASSERT_EQ(load("m", ""), "");
    EXPECT_NE(m->movie, nullptr);
    EXPECT_EQ(m->natural_rect.right, 100);
}

TEST_F(MovieView, AFailedLoadRaisesError2WithTheCodeClosesTheFileAndKeepsNothing) {
    open_tree();
    MovieObject* m = open_movie("m", "s", ":pathname \"x\" :controller? t");
    ScratchDir scratch;
    Bytes rle = read_whole_file(test_movie_file("rle16.mov"));
    std::string damaged = scratch.file("damaged.mov");
    write_whole_file(damaged, Bytes(rle.begin(), rle.begin() + rle.size() / 2));
    ASSERT_EQ(load("m", "rle16.mov"), "");
    int32_t live = movie_engine_live_objects();
    // The live count less the movie and controller that the failure gives up.
    int32_t after = live - 2;
    std::string error = load("m", "no-such.mov");
    EXPECT_EQ(error.substr(0, 3), "2 (") << error;
    EXPECT_TRUE(ends_with(error, " . -43)")) << error;
    EXPECT_EQ(m->movie, nullptr);
    EXPECT_EQ(m->controller, nullptr);
    EXPECT_EQ(movie_engine_live_objects(), after);
    {
        QuickTimeRecorder recorder;
        // A movie the engine cannot read: -2048, the file closed.
        error = load("m", damaged);
        EXPECT_EQ(error.substr(0, 3), "2 (") << error;
        EXPECT_TRUE(ends_with(error, " . -2048)")) << error;
        EXPECT_TRUE(contains(recorder.take(), "close_movie_file"));
        EXPECT_EQ(movie_engine_live_objects(), after);
        // Memory failing in the read: the code given, the file closed.
        recorder.fail("new_movie_from_file", 1, qt::MEMORY_FULL);
        error = load("m", "rle16.mov");
        EXPECT_TRUE(ends_with(error, " . -108)")) << error;
        EXPECT_TRUE(contains(recorder.take(), "close_movie_file"));
        EXPECT_EQ(movie_engine_live_objects(), after);
    }
    EXPECT_EQ(load("m", "rle16.mov"), "");
    EXPECT_EQ(movie_engine_live_objects(), live);
}

TEST_F(MovieView, TheDurationOfAFileClosesItWhateverTheReadGave) {
    ScratchDir scratch;
    Bytes rle = read_whole_file(test_movie_file("rle16.mov"));
    std::string damaged = scratch.file("damaged.mov");
    write_whole_file(damaged, Bytes(rle.begin(), rle.end() - 40));
    int32_t live = movie_engine_live_objects();
    std::string path = damaged;
    for (size_t at = 0; (at = path.find('\\', at)) != std::string::npos; at += 2) path.insert(at, "\\");
    QuickTimeRecorder recorder;
    expect_error(ERR_TYPE, [&] { eval_text(("(get-duration-movie \"" + path + "\")").c_str()); });
    EXPECT_EQ(printed(cdr(last_error.culprit)), "-2048");
    std::vector<std::string> calls = recorder.take();
    EXPECT_TRUE(contains(calls, "close_movie_file"));
    EXPECT_EQ(movie_engine_live_objects(), live);
    std::string good = test_movie_file("rle16.mov");
    for (size_t at = 0; (at = good.find('\\', at)) != std::string::npos; at += 2) good.insert(at, "\\");
    EXPECT_EQ(printed(eval_text(("(get-duration-movie \"" + good + "\")").c_str())), "2000");
    calls = recorder.take();
    EXPECT_EQ(calls[1].substr(0, 16), "open_movie_file ");
    EXPECT_EQ(calls[1].substr(calls[1].size() - 4), " & 0") << "read only";
    EXPECT_EQ(movie_engine_live_objects(), live);
}

TEST_F(MovieView, AnAutoPlaceThatDestroysTheViewEndsTheLoad) {
    open_tree();
    open_movie("m", "s", ":pathname \"x\" :controller? t");
    eval_text("(mov (define (auto-place) (note 'auto-place (get-name)) (send (self) destroy)))");
    QuickTimeRecorder recorder;
    EXPECT_EQ(load("m", "rle16.mov"), "");
    EXPECT_EQ(events(), "((auto-place m))");
    std::vector<std::string> calls = recorder.take();
    EXPECT_FALSE(contains(calls, "mc_set_controller_bounds_rect"));
    EXPECT_TRUE(contains(calls, "destroy_port_association"));
    EXPECT_EQ(movie_list, nullptr);
}

TEST_F(MovieView, ASoundOnlyMovieIsAHundredWideAndNoHigh) {
    MovieObject* m = shown_movie("m", "sound.mov");
    EXPECT_EQ(m->natural_rect.right, 100);
    EXPECT_EQ(answer("m", "standard-size"), "(16 . 100)");
    send_to("m", "set-controller? nil");
    EXPECT_EQ(answer("m", "standard-size"), "(0 . 100)");
    EXPECT_EQ(answer("m", "get-duration"), "1000");
    EXPECT_EQ(answer("m", "get-movie-rect :width"), "64");
}

TEST_F(MovieView, StartPlaysAtTheNextIdleAndTellsTheStartAndTheEnd) {
    MovieObject* m = shown_movie();
    QuickTimeRecorder recorder;
    // A start stopped before the pump: nothing played, nothing told.
    send_to("m", "start");
    EXPECT_EQ(answer("m", "done?"), "()");
    send_to("m", "stop");
    EXPECT_EQ(answer("m", "done?"), "t");
    pump();
    EXPECT_EQ(events(), "()");
    for (const std::string& c : recorder.take()) EXPECT_EQ(c.find("mc_do_action " + recorder.label(m->controller) + " 8"), std::string::npos) << c;
    // Started: at the next idle, active, activated, prerolled, played at the
    // preferred rate; then playing-start once.
    send_to("m", "start");
    recorder.take();
    pump();
    std::vector<std::string> calls = recorder.take();
    std::string movie = recorder.label(m->movie), controller = recorder.label(m->controller);
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0], "set_movie_active " + movie + " 1");
    EXPECT_EQ(calls[1], "mc_activate " + controller + " " + recorder.label(m->movie_port) + " 1");
    EXPECT_EQ(calls[2], "preroll_movie " + movie + " 0 0");
    EXPECT_EQ(calls[3], "get_movie_preferred_rate " + movie);
    EXPECT_EQ(calls[4], "mc_do_action " + controller + " 8 65536");
    EXPECT_EQ(events(), "((playing-start m))");
    pump();
    EXPECT_EQ(events(), "()");
    clock.advance(1000);
    EXPECT_EQ(answer("m", "get-movie-time"), "1000");
    // go-to moves without stopping; the end tells playing-end once.
    send_to("m", "go-to 1500");
    EXPECT_EQ(recorder.take().back(), "mc_do_action " + controller + " 12 {1500 1000}");
    EXPECT_EQ(answer("m", "done?"), "()");
    clock.advance(600);
    pump();
    pump();
    EXPECT_EQ(events(), "((playing-end m))");
    EXPECT_EQ(answer("m", "get-movie-time"), "2000");
    // play: no preroll.
    send_to("m", "go-to-beginning");
    send_to("m", "play");
    recorder.take();
    pump();
    EXPECT_FALSE(contains(recorder.take(), "preroll_movie"));
    EXPECT_EQ(events(), "((playing-start m))");
    // go-to-end stops first, then goes to the duration; a negative go-to
    // goes to the beginning.
    recorder.take();
    send_to("m", "go-to-end");
    calls = recorder.take();
    EXPECT_TRUE(contains(calls, "mc_do_action " + controller + " 8 0"));
    EXPECT_EQ(calls.back(), "mc_do_action " + controller + " 12 {2000 1000}");
    send_to("m", "go-to -5");
    EXPECT_EQ(recorder.take().back(), "mc_do_action " + controller + " 12 {0 1000}");
    EXPECT_EQ(answer("m", "get-movie-time"), "0");
    send_to("m", "go-to-beginning");
    EXPECT_EQ(recorder.take().back(), "mc_do_action " + controller + " 12 {0 1}");
    pump();
    EXPECT_EQ(events(), "((playing-end m))");
}

TEST_F(MovieView, LoopingPlaysOnAndHidingOrDeactivationStops) {
    MovieObject* m = shown_movie();
    EXPECT_EQ(answer("m", "set-looping? t"), "t");
    send_to("m", "start");
    pump();
    clock.advance(2500);
    pump();
    EXPECT_EQ(events(), "((playing-start m))");
    EXPECT_EQ(answer("m", "get-movie-time"), "500");
    QuickTimeRecorder recorder;
    send_to("m", "hide");
    std::vector<std::string> calls = recorder.take();
    std::string controller = recorder.label(m->controller);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_TRUE(contains(calls, "mc_do_action " + controller + " 8 0"));
    EXPECT_TRUE(contains(calls, "set_movie_active " + recorder.label(m->movie) + " 0"));
    EXPECT_TRUE(contains(calls, "mc_activate " + controller + " " + recorder.label(m->movie_port) + " 0"));
    EXPECT_TRUE(contains(calls, "mc_set_visible " + controller + " 0"));
    pump();
    EXPECT_EQ(events(), "((playing-end m))");
    // Deactivation stops too.
    send_to("m", "show");
    send_to("m", "play");
    pump();
    m->active = 1;
    m->deactivate();
    EXPECT_EQ(answer("m", "done?"), "t");
    // set-looping? answers the truth it set.
    EXPECT_EQ(answer("m", "set-looping? nil"), "()");
    EXPECT_EQ(answer("m", "get-looping?"), "()");
    // The volume: 16 bits, signed.
    send_to("m", "set-volume 65535");
    EXPECT_EQ(answer("m", "get-volume"), "-1");
}

TEST_F(MovieView, StopMoviesStopsEveryMovie) {
    shown_movie("a");
    shown_movie("b");
    send_to("a", "play");
    send_to("b", "start");
    pump();
    EXPECT_EQ(events(), "((playing-start b) (playing-start a))");
    EXPECT_EQ(printed(eval_text("(movie-present?)")), "t");
    EXPECT_EQ(printed(eval_text("(map (lambda (_m) (send _m get-name)) (all-movies))")), "(a b)");
    // Stopped; the pump that follows, for timer, idle and sound messages
    // only, idles the movies, which tell their ends.
    eval_text("(stop-movies)");
    EXPECT_EQ(events(), "((playing-end b) (playing-end a))");
    EXPECT_EQ(answer("a", "done?"), "t");
    EXPECT_EQ(answer("b", "done?"), "t");
    send_to("a", "play");
    pump();
    events();
    eval_text("(close-movies)");
    EXPECT_EQ(events(), "((playing-end a))");
}

TEST_F(MovieView, AnEndThatDestroysTheNextMovieOrItselfLeavesTheWalkWhole) {
    shown_movie("a");
    shown_movie("b");
    shown_movie("c");
    // The list: c b a. c's end destroys b, the next in the list; a's end
    // destroys a.
    eval_text("(set! end-action (lambda (_n) (if (eq? _n 'c) (send (window-named 'b test-kept-windows) destroy))"
              " (if (eq? _n 'a) (send (window-named 'a test-kept-windows) destroy))))");
    for (const char* n : {"a", "b", "c"}) send_to(n, "play");
    pump();
    events();
    clock.advance(5000);
    pump();
    EXPECT_EQ(events(), "((playing-end c) (playing-end a))");
    ASSERT_NE(movie_list, nullptr);
    EXPECT_EQ(std::string(printed(movie_list->name)), "c");
    EXPECT_EQ(movie_list->next_movie, nullptr);
    EXPECT_EQ(printed(eval_text("(map (lambda (_m) (send _m get-name)) (all-movies))")), "(c)");
}

TEST_F(MovieView, DestroyingTheFocusWindowLeavesNoFocusAndEndsThePort) {
    MovieObject* m = shown_movie();
    int32_t live = movie_engine_live_objects();
    set_focus_window(m);
    EXPECT_EQ(focus_window, m);
    QuickTimeRecorder recorder;
    send_to("m", "destroy");
    EXPECT_EQ(focus_window, nullptr);
    EXPECT_EQ(movie_list, nullptr);
    std::vector<std::string> calls = recorder.take();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[calls.size() - 4].substr(0, 25), "dispose_movie_controller ");
    EXPECT_EQ(calls[calls.size() - 3].substr(0, 14), "dispose_movie ");
    EXPECT_EQ(calls[calls.size() - 2], "mac_set_port " + recorder.label(default_qt_port));
    EXPECT_EQ(calls[calls.size() - 1].substr(0, 25), "destroy_port_association ");
    // Movie, controller and port association.
    EXPECT_EQ(movie_engine_live_objects(), live - 3);
}

TEST_F(MovieView, TheWindowProcedureOffersMessagesToTheController) {
    MovieObject* m = shown_movie("m", "rle16.mov", ":controller? nil");
    QuickTimeRecorder recorder;
    SendMessageA(m->hwnd, WM_PAINT, 0, 0);
    EXPECT_TRUE(contains(recorder.take(), "win_event_to_mac_event message15"));
    // Drawn into an offscreen with the bar hidden, the paint is not the
    // controller's: the offscreen shows the frame.
    send_to("s", "set-offscreen? 1");
    pump();
    ASSERT_NE(m->offscreen_owner, nullptr);
    recorder.take();
    SendMessageA(m->hwnd, WM_PAINT, 0, 0);
    EXPECT_FALSE(contains(recorder.take(), "win_event_to_mac_event message15"));
    SendMessageA(m->hwnd, WM_TIMER, 0, 0);
    EXPECT_TRUE(contains(recorder.take(), "win_event_to_mac_event message275"));
    // A click a child window of the controller reports is the view's click.
    events();
    SendMessageA(m->hwnd, WM_PARENTNOTIFY, WM_LBUTTONDOWN, MAKELPARAM(5, 7));
    SendMessageA(m->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 7));
    std::string told = events();
    EXPECT_NE(told.find("(mouse-down-system m 5 7)"), std::string::npos) << told;
    EXPECT_NE(told.find("(mouse-up-system m 5 7)"), std::string::npos) << told;
    EXPECT_EQ(GetCapture(), nullptr) << "a movie's press takes no capture";
}

TEST_F(MovieView, TheViewShowsTheFramesAndTheBar) {
    MovieObject* m = shown_movie();
    repaint_view(m);
    EXPECT_TRUE(shows_frame(m, "rle16", 0, 64, 48));
    EXPECT_EQ(view_pixel(m, 40, 50), engine::BAR_FACE);
    send_to("m", "go-to 1350");
    repaint_view(m);
    EXPECT_TRUE(shows_frame(m, "rle16", 13, 64, 48));
    // Played: the idle draws each changed frame.
    send_to("m", "play");
    pump();
    clock.advance(200);
    pump();
    EXPECT_TRUE(shows_frame(m, "rle16", 15, 64, 48));
    // The bar hidden: the movie fills the view.
    MovieObject* raw = shown_movie("r", "raw32.mov", ":controller? nil", 100);
    send_to("r", "set-size '(32 . 48)");
    repaint_view(raw);
    EXPECT_TRUE(shows_frame(raw, "raw32", 0, 48, 32));
}

// The run-time invalidates the system window alone; its paint draws over
// the movie's native window, which shows its frame and bar afterwards,
// drawn directly or copied from the offscreen.
TEST_F(MovieView, TheFrameAndTheBarShowAfterTheSystemWindowPaintsOverThem) {
    MovieObject* m = shown_movie();
    send_to("m", "go-to 1350");
    for (const char* offscreen : {"nil", "1"}) {
        send_to("s", std::string("set-offscreen? ") + offscreen);
        send_to("s", "inval-rect 0 0 200 100");
        pump();
        EXPECT_TRUE(shows_frame(m, "rle16", 13, 64, 48)) << offscreen;
        EXPECT_EQ(view_pixel(m, 40, 50), engine::BAR_FACE) << offscreen;
    }
}

TEST_F(MovieView, DrawnIntoAnOffscreenTheFrameComesThroughAPicture) {
    MovieObject* m = shown_movie("m", "raw16.mov", ":controller? nil");
    send_to("m", "set-size '(32 . 48)");
    send_to("s", "set-offscreen? 1");
    pump();
    ASSERT_NE(m->frame_world, nullptr);
    send_to("m", "go-to 700");
    send_to("s", "inval-rect 0 0 200 100");
    repaint_view(m);
    EXPECT_TRUE(shows_frame(m, "raw16", 3, 48, 32));
}

TEST_F(MovieView, TheFrameOffscreenFollowsTheOwnerAndItsSize) {
    MovieObject* m = shown_movie("m", "rle16.mov", ":controller? nil");
    EXPECT_EQ(m->frame_world, nullptr);
    send_to("s", "set-offscreen? 1");
    ASSERT_NE(m->frame_world, nullptr);
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectA(m->frame_bitmap, sizeof dib, &dib), int(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, 64);
    EXPECT_EQ(dib.dsBm.bmHeight, 65) << "one row more than the view";
    EXPECT_GE(dib.dsBm.bmBitsPixel, 16);
    // Every resize makes it again and deletes the one before.
    DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 20; ++i) {
        HBITMAP bitmap = m->frame_bitmap;
        HDC dc = m->frame_dc;
        send_to("m", "set-size '(64 . " + std::to_string(60 + i % 2) + ")");
        pump();
        EXPECT_EQ(GetObjectType(bitmap), 0u) << "the old DIB section deleted";
        EXPECT_EQ(GetObjectType(dc), 0u) << "the old DC deleted";
    }
    if (objects) {
        EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects);
    }
    int32_t live = movie_engine_live_objects();
    send_to("s", "set-offscreen? 0");
    EXPECT_EQ(m->frame_world, nullptr);
    EXPECT_EQ(m->frame_bitmap, nullptr);
    EXPECT_EQ(m->frame_dc, nullptr);
    EXPECT_EQ(movie_engine_live_objects(), live - 1);
}

TEST_F(MovieView, OnAnEightBitDisplayTheFrameCarriesTheApplicationPalette) {
    static auto eight_bits = [](HDC, DisplayFacts& facts) { facts.bits_per_pixel = 8; };
    MovieObject* m = shown_movie("m", "rle16.mov", ":controller? nil");
    seam::SeamGuard<void (*)(HDC, DisplayFacts&)> display(seam::read_display, eight_bits);
    send_to("s", "set-offscreen? 1");
    ASSERT_NE(m->frame_world, nullptr);
    DIBSECTION dib{};
    GetObjectA(m->frame_bitmap, sizeof dib, &dib);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 8);
    RGBQUAD colours[256];
    ASSERT_EQ(GetDIBColorTable(m->frame_dc, 0, 256, colours), 256u);
    for (int i : {0, 9, 100, 255}) {
        EXPECT_EQ(colours[i].rgbRed, palette_table.entries[i].peRed) << i;
        EXPECT_EQ(colours[i].rgbGreen, palette_table.entries[i].peGreen) << i;
        EXPECT_EQ(colours[i].rgbBlue, palette_table.entries[i].peBlue) << i;
    }
}

TEST_F(MovieView, AMovieEndingInAnOffscreenIsRenderedAgainBeforeItsEnd) {
    MovieObject* m = shown_movie("m", "rle16.mov", ":controller? nil");
    send_to("s", "set-offscreen? 1");
    repaint_view(m);
    OffscreenWorld* drawn = sys->drawing_offscreen;
    ASSERT_NE(drawn, nullptr);
    // At its end, the owner's offscreen had nothing pending: the view's
    // rect is added and rendered at once, freshly_rendered as it was.
    send_to("m", "play");
    pump();
    sys->freshly_rendered = 0;
    clock.advance(3000);
    pump();
    EXPECT_TRUE(IsRectEmpty(&drawn->update_rect));
    EXPECT_EQ(sys->freshly_rendered, 0);
    // With something pending already, the rect joins it and waits.
    send_to("m", "play");
    pump();
    RECT pending{0, 0, 5, 5};
    drawn->update_rect = pending;
    clock.advance(3000);
    events();
    pump();
    EXPECT_FALSE(IsRectEmpty(&drawn->update_rect));
    EXPECT_GE(drawn->update_rect.right, 74) << "the view's rect joined it";
}

TEST_F(MovieView, TrackQueries) {
    shown_movie("m", "two_tracks.mov");
    EXPECT_EQ(answer("m", "get-nb-track"), "2");
    EXPECT_EQ(answer("m", "get-track-type 1"), "\"vide\"");
    EXPECT_EQ(answer("m", "get-track-type 2"), "\"soun\"");
    EXPECT_EQ(answer("m", "get-track-type 3"), "\"\"");
    EXPECT_EQ(answer("m", "track-enabled? 2"), "t");
    send_to("m", "set-track-enabled 2 nil");
    EXPECT_EQ(answer("m", "track-enabled? 2"), "()");
    send_to("m", "set-track-enabled 9 t");
    EXPECT_EQ(answer("m", "track-enabled? 9"), "()");
    expect_error(ERR_TYPE, [&] { send_to("m", "get-track-type \"one\""); });
    expect_error(ERR_TYPE, [&] { send_to("m", "go-to 1.5"); });
}

TEST_F(MovieView, TheClassHasItsFortyThreeMethods) {
    struct Method {
        const char* name;
        uint32_t arguments;
    };
    const Method methods[] = {
        {"start", 0}, {"play", 0}, {"stop", 0}, {"done?", 0},
        {"go-to-beginning", 0}, {"go-to", 1}, {"go-to-end", 0}, {"preroll", 0},
        {"set-volume", 1}, {"get-volume", 0}, {"set-looping?", 1}, {"get-looping?", 0},
        {"get-controller?", 0}, {"set-controller?", 1}, {"get-movie-time", 0},
        {"get-duration", 0}, {"get-movie-rect", 1}, {"get-nb-track", 0},
        {"track-enabled?", 1}, {"set-track-enabled", 2}, {"standard-size", 0},
        {"create-movie-file", 3}, {"close-movie-file", 1}, {"add-movie-resource", 3},
        {"flatten-movie", 6}, {"new-movie-track", 3}, {"new-track-media", 3},
        {"begin-media-edits", 1}, {"end-media-edits", 1}, {"insert-media-into-track", 5},
        {"get-track-type", 1}, {"set-movie-selection", 2}, {"add-movie-selection", 1},
        {"qt-new-atom-container", 0}, {"qt-remove-children", 2},
        {"qt-dispose-atom-container", 1}, {"add-image-to-container", 6},
        {"set-sprite-location", 2}, {"set-sprite-visible", 2}, {"set-sprite-layer", 2},
        {"set-sprite-image-index", 2}, {"add-sprite-to-sample", 3},
        {"add-sprite-sample-to-media", 4},
    };
    ASSERT_EQ(sizeof methods / sizeof *methods, 43u);
    shown_movie();
    Value klass = symbol_global_value(sym("obj-movie"));
    ASSERT_EQ(tag_of(klass), uint32_t(T_CLASS));
    for (const Method& m : methods) {
        Value entry = method_of(klass, m.name);
        ASSERT_EQ(tag_of(entry), uint32_t(T_PRIMITIVE)) << m.name;
        EXPECT_EQ(primitive_descriptor(entry) & (DESC_COUNT_MASK | DESC_VARIADIC), m.arguments) << m.name;
    }
    Value draw = method_of(symbol_global_value(sym("obj-window")), "draw-picture-file");
    ASSERT_EQ(tag_of(draw), uint32_t(T_PRIMITIVE));
    EXPECT_EQ(primitive_descriptor(draw) & DESC_COUNT_MASK, 2u);
}

TEST(MovieMilliseconds, SinglePrecisionAsQuickTimeConvertedThem) {
    EXPECT_EQ(movie_milliseconds(16777217, 1000), 16777216);
    EXPECT_EQ(movie_milliseconds(6480000, 600), 10800000);
    EXPECT_EQ(movie_milliseconds(1, 3), 333);
    EXPECT_EQ(movie_milliseconds(-600, 600), -1000);
    EXPECT_EQ(movie_milliseconds(0x7FFFFFFF, 1), INT32_MAX);
}

}  // namespace
