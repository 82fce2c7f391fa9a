#include "tests/support/ui/movie_fixture.h"

#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/symbols.h"
#include "tests/support/output_capture.h"
#include "tests/support/forms.h"
#include "tests/support/scratch_dir.h"
#include "ui/events/event_pump.h"
#include "ui/movie/movie_list.h"
#include "ui/movie/quicktime.h"

namespace tolvar::test {

TestClock::TestClock() : guard_(seam::tick_ms, read) { now_ = 1000; }

std::vector<uint32_t> ffmpeg_frame(const std::string& movie, int index, int width, int height) {
    std::string path = test_movie_file(movie + ".rgb");
    if (path.empty()) return {};
    Bytes all = read_whole_file(path);
    size_t frame = size_t(width) * height * 3, at = frame * size_t(index);
    if (all.size() < at + frame) return {};
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = all.data() + at + i * 3;
        pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return pixels;
}

EngineStarted::EngineStarted() { start_movie_engine(); }
EngineStarted::~EngineStarted() { shutdown_quicktime(); }

static const char* const movie_methods[] = {
    "(define end-action nil)",
    "(mov (defslot pathname :default nil) (defslot controller? :default nil) (defslot looping? :default nil))",
    // Activation follows other programs' windows too, and a deactivation
    // stops a movie: the movies take no notice of it (a test calls the
    // operation itself).
    "(mov (define (deactivate) nil))",
    "(mov (define (auto-place) (note 'auto-place (get-name)))"
    " (define (playing-start) (note 'playing-start (get-name)))"
    " (define (playing-end) (note 'playing-end (get-name)) (if end-action (end-action (get-name)))))",
};

void MovieTest::SetUp() {
    engine = new EngineStarted;
    InputTest::SetUp();
    define_recorder_class("mov", "obj-movie", false);
    define_input_methods("mov");
    for (const char* form : movie_methods) eval_text(form);
}

void MovieTest::TearDown() {
    pump();
    // The fixture unlinks its windows without destroying them: the list
    // forgets them first.
    movie_list = nullptr;
    InputTest::TearDown();
    delete engine;
    engine = nullptr;
}

MovieObject* MovieTest::open_movie(const char* name, const char* parent, const std::string& properties) {
    return static_cast<MovieObject*>(open(name, parent, properties, "", "mov"));
}

std::string MovieTest::load(const char* name, const std::string& movie) {
    std::string path = movie.find('\\') != std::string::npos ? movie : test_movie_file(movie);
    if (path.empty()) path = "C:\\no\\" + movie;
    std::string argument = movie.empty() ? "nil" : "\"" + path + "\"";
    for (size_t at = 0; (at = argument.find('\\', at)) != std::string::npos; at += 2) argument.insert(at, "\\");
    std::string form =
        "(send (window-named '" + std::string(name) + " test-kept-windows) load-from-pathname " + argument + ")";
    uint32_t before = error_count;
    {
        CatchFrame top;
        top.tag = sym_toplevel;
        top.link();
        try {
            eval_text(form.c_str());
        } catch (const thrower&) {
        }
    }
    if (error_count == before) return "";
    return std::to_string(last_error.code) + " " + printed(last_error.culprit);
}

void MovieTest::repaint_view(MovieObject* m) {
    InvalidateRect(m->system_window->hwnd, nullptr, FALSE);
    UpdateWindow(m->system_window->hwnd);
    pump();
}

uint32_t MovieTest::view_pixel(MovieObject* m, int x, int y) {
    POINT p = point_in(m, m->system_window, POINT{x, y});
    return screen_pixel(m->system_window->hwnd, p.x, p.y);
}

}  // namespace tolvar::test
