// A playing movie is tasked by the engine itself, as QuickTime tasks its
// movies: a movie whose bar is hidden, which the program's idle leaves to
// the controller, shows its frames on the screen as the tick seam moves,
// through a timer of its window offered back to the controller; and while
// nothing plays, no timer runs and nothing is decoded or allocated.
#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/support/forms.h"
#include "tests/support/ui/movie_fixture.h"
#include "tests/support/ui/quicktime_recorder.h"
#include "ui/movie/engine/engine_controller.h"

using namespace tolvar;
using namespace tolvar::test;

// Every allocation of the program counted while the test asks.
namespace {
bool counting = false;
long allocations = 0;
}  // namespace

void* operator new(size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
// Inlined where the operator new above was called, these deletes' free
// looks to the compiler like a mismatch: both ends are malloc's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

class Tasking : public MovieTest {
protected:
    // The frame of rle16 at (0, 0) of the view, every 5 pixels, 5 bits a
    // channel.
    bool shows(MovieObject* m, int frame) {
        std::vector<uint32_t> expected = ffmpeg_frame("rle16", frame, 64, 48);
        int wrong = 0;
        for (int y = 0; y < 48; y += 5) {
            for (int x = 0; x < 64; x += 5) wrong += (view_pixel(m, x, y) & 0xF8F8F8) != (expected[y * 64 + x] & 0xF8F8F8);
        }
        return !expected.empty() && wrong == 0;
    }
    // The pump run for real time, as the program's loop runs it.
    static void run_for(int ms) {
        for (int waited = 0; waited < ms; waited += 5) {
            Sleep(5);
            pump();
        }
    }
    bool wait_for_frame(MovieObject* m, int frame) {
        for (int i = 0; i < 200 && !shows(m, frame); ++i) run_for(10);
        return shows(m, frame);
    }
};

size_t count_prefix(const std::vector<std::string>& calls, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
}

TEST_F(Tasking, AHiddenBarMovieAnimatesOnTheScreen) {
    open_tree();
    MovieObject* m = open_movie("m", "s", ":pathname \"x\" :controller? nil :size '(48 . 64)");
    show(m);
    ASSERT_EQ(load("m", "rle16.mov"), "");
    repaint_view(m);
    ASSERT_TRUE(shows(m, 0));
    QuickTimeRecorder recorder;
    eval_text("(send (window-named 'm test-kept-windows) play)");
    pump();
    clock.advance(750);
    EXPECT_TRUE(wait_for_frame(m, 7));
    clock.advance(400);
    EXPECT_TRUE(wait_for_frame(m, 11));
    std::vector<std::string> calls = recorder.take();
    // The program idles no hidden controller: the frames came by the timer.
    EXPECT_EQ(count_prefix(calls, "mc_idle"), 0u);
    EXPECT_GT(count_prefix(calls, "win_event_to_mac_event message275"), 0u);
}

TEST_F(Tasking, WhileNothingPlaysNoTimerRunsAndNothingIsAllocated) {
    open_tree();
    MovieObject* m = open_movie("m", "s", ":pathname \"x\" :controller? nil :size '(48 . 64)");
    show(m);
    ASSERT_EQ(load("m", "rle16.mov"), "");
    auto quiet = [&](const char* when) {
        EXPECT_FALSE(KillTimer(m->hwnd, engine::TASK_TIMER)) << "no timer " << when;
        allocations = 0;
        counting = true;
        run_for(150);
        counting = false;
        EXPECT_EQ(allocations, 0) << when;
    };
    // Shown once (its first paint decodes its first frame).
    repaint_view(m);
    run_for(50);
    quiet("before it plays");
    // At its end the movie stops, and so does the timer.
    eval_text("(send (window-named 'm test-kept-windows) play)");
    pump();
    clock.advance(5000);
    EXPECT_TRUE(wait_for_frame(m, 19));
    run_for(50);
    quiet("after its end");
    // Stopped half way: the timer stops with the movie, the frame stays.
    eval_text("(send (window-named 'm test-kept-windows) go-to-beginning)");
    eval_text("(send (window-named 'm test-kept-windows) play)");
    pump();
    clock.advance(300);
    EXPECT_TRUE(wait_for_frame(m, 3));
    eval_text("(send (window-named 'm test-kept-windows) stop)");
    clock.advance(500);
    quiet("once stopped");
    EXPECT_TRUE(shows(m, 3)) << "the frame it stopped at";
}

}  // namespace
