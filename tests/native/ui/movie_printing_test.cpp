// Movie views printed through the printer stand-in: a view drawn into an
// offscreen prints its frame, drawn afresh through the frame offscreen or
// taken from the offscreen's picture, at its place on the page; a sprite
// movie prints its sprites; and a view with no offscreen prints nothing,
// as the movie has no picture of its own to give the page.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui/movie_fixture.h"
#include "tests/support/ui/printer_stand_in.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class MoviePrinting : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        open_tree();
        eval_text("(define sw (window-named 's test-kept-windows))");
    }
    // A view v of the movie file at (x, y) in s, its bar hidden, its size
    // the movie's.
    MovieObject* movie_view(const std::string& file, int x, int y, int width, int height) {
        MovieObject* v = open_movie("v", "s", ":pathname \"x\" :controller? nil :position '(" + std::to_string(y) +
                                                  " . " + std::to_string(x) + ")");
        show(v);
        EXPECT_EQ(load("v", file), "");
        eval_text(("(send (window-named 'v test-kept-windows) set-size '(" + std::to_string(height) + " . " +
                   std::to_string(width) + "))").c_str());
        pump();
        events();
        return v;
    }
    // The frame of the test movie on the page at (x0, y0), compared at 5
    // bits a channel every 3 pixels.
    static bool page_shows(const DibSection& page, const std::string& movie, int frame, int width, int height, int x0,
                           int y0) {
        std::vector<uint32_t> expected = ffmpeg_frame(movie, frame, width, height);
        if (expected.empty()) return false;
        int wrong = 0;
        for (int y = 0; y < height; y += 3) {
            for (int x = 0; x < width; x += 3) {
                wrong += (page.pixel(x0 + x, y0 + y) & 0xF8F8F8) != (expected[y * width + x] & 0xF8F8F8);
            }
        }
        return wrong == 0;
    }
};

TEST_F(MoviePrinting, AMovieInAnOffscreenPrintsItsFrame) {
    MovieObject* v = movie_view("raw32.mov", 30, 20, 48, 32);
    eval_text("(send sw set-offscreen? 1)");
    pump();
    ASSERT_NE(v->frame_world, nullptr);
    eval_text("(send (window-named 'v test-kept-windows) go-to 700)");
    eval_text("(send sw inval-rect 0 0 200 100)");
    repaint_view(v);
    PrinterStandIn printer;
    // Drawn afresh on the page: the view at (5, 7) of the page, the system
    // window's content at (0, 0).
    EXPECT_EQ(printed(eval_text("(sw (with-printer (lambda () (send (window-named 'v test-kept-windows) print-window "
                                "'(7 . 5) nil)) nil))")),
              "39");
    ASSERT_EQ(printer.page_count(), 1);
    EXPECT_TRUE(page_shows(printer.page(0), "raw32", 3, 48, 32, 5, 7));
    EXPECT_EQ(printer.page(0).pixel(2, 2), WHITE) << "nothing but the view";
    // do-print of the system window: the offscreen's picture at the page
    // rect's corner, the movie at its place in it.
    EXPECT_EQ(printed(eval_text("(send sw do-print)")), "t");
    ASSERT_EQ(printer.page_count(), 2);
    EXPECT_TRUE(page_shows(printer.page(1), "raw32", 3, 48, 32, 30, 20));
}

TEST_F(MoviePrinting, ASpriteMoviePrintsItsSprites) {
    ScratchDir scratch;
    open_maker();
    make_sprite_movie(scratch.file("made.mov"));
    eval_text(("(send m flatten-movie 0 " + quoted_path(scratch.file("sprites.mov")) + " \"TVOD\" 0 128 \"s\")").c_str());
    MovieObject* v = movie_view(scratch.file("sprites.mov"), 0, 0, 64, 48);
    eval_text("(send sw set-offscreen? 1)");
    pump();
    eval_text("(send (window-named 'v test-kept-windows) go-to 1500)");
    PrinterStandIn printer;
    eval_text("(sw (with-printer (lambda () (send (window-named 'v test-kept-windows) print-window '(0 . 0) nil)) nil))");
    ASSERT_EQ(printer.page_count(), 1);
    const DibSection& page = printer.page(0);
    EXPECT_EQ(sprite_frame_difference([&](int x, int y) { return page.pixel(x, y); }, true), "");
    EXPECT_NE(v->frame_world, nullptr);
}

TEST_F(MoviePrinting, WithoutAnOffscreenAMoviePrintsNothing) {
    MovieObject* v = movie_view("raw32.mov", 30, 20, 48, 32);
    ASSERT_EQ(v->frame_world, nullptr);
    PrinterStandIn printer;
    eval_text("(sw (with-printer (lambda () (send (window-named 'v test-kept-windows) print-window '(0 . 0) nil)) nil))");
    ASSERT_EQ(printer.page_count(), 1);
    int coloured = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) coloured += printer.page(0).pixel(x, y) != WHITE;
    }
    EXPECT_EQ(coloured, 0);
}

}  // namespace
