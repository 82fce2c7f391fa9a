#include "tests/support/ui/movie_fixture.h"

#include <cstring>

#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/symbols.h"
#include "tests/support/output_capture.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/pict_builder.h"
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

const uint8_t* counted_path(const std::string& path) {
    static uint8_t buffer[256];
    buffer[0] = static_cast<uint8_t>(path.size());
    std::memcpy(buffer + 1, path.data(), buffer[0]);
    return buffer;
}

void EngineTest::SetUp() {
    BootedTest::SetUp();
    engine = new EngineStarted;
}

void EngineTest::TearDown() {
    delete engine;
    engine = nullptr;
    BootedTest::TearDown();
}

qt::Movie EngineTest::open_movie(const std::string& file, qt::OSErr* code) {
    std::string path = file.find('\\') == std::string::npos ? test_movie_file(file) : file;
    qt::FSSpec spec{};
    quicktime.fs_make_fs_spec(0, 0, counted_path(path), &spec);
    int16_t refnum = 0;
    qt::OSErr c = quicktime.open_movie_file(&spec, &refnum, 1);
    qt::Movie movie = nullptr;
    if (c == 0) {
        c = quicktime.new_movie_from_file(&movie, refnum, nullptr, nullptr, 0, nullptr);
        quicktime.close_movie_file(refnum);
    }
    if (code) *code = c;
    return movie;
}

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
    return error_of("(send (window-named '" + std::string(name) + " test-kept-windows) load-from-pathname " + argument +
                    ")");
}

MovieObject* MovieTest::open_maker() {
    if (!sys) open_tree();
    MovieObject* m = open_movie("m", "s", ":pathname nil :size '(20 . 20) :position '(75 . 175)");
    show(m);
    eval_text("(define m (window-named 'm test-kept-windows))");
    return m;
}

std::string MovieTest::quoted_path(std::string path) {
    for (size_t at = 0; (at = path.find('\\', at)) != std::string::npos; at += 2) path.insert(at, "\\");
    return "\"" + path + "\"";
}

std::string MovieTest::error_of(const std::string& form) {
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

void MovieTest::define_picture(const char* name, const Bytes& picture) {
    set_symbol_global_value(sym(name), make_pointer_value(reinterpret_cast<void*>(handle_of(picture)), PK_HANDLE));
}

Bytes MovieTest::container_bytes(const char* name) {
    auto h = cell_data_pointer<char*>(symbol_global_value(sym(name)));
    auto* p = reinterpret_cast<const uint8_t*>(*h);
    return Bytes(p, p + quicktime.get_handle_size(h));
}

void MovieTest::repaint_view(MovieObject* m) {
    InvalidateRect(m->system_window->hwnd, nullptr, FALSE);
    UpdateWindow(m->system_window->hwnd);
    pump();
}

void MovieTest::make_sprite_movie(const std::string& path) {
    std::vector<uint32_t> red(64, 0xFF0000), blue(64, 0x0000FF);
    for (int y = 2; y < 6; ++y) {
        for (int x = 2; x < 6; ++x) blue[size_t(y) * 8 + x] = 0xFFFFFF;
    }
    define_picture("red", direct_pixels_picture(QdRect{0, 0, 8, 8}, 8, 8, red));
    define_picture("blue", direct_pixels_picture(QdRect{0, 0, 8, 8}, 8, 8, blue));
    eval_text(("(define refnum (send m create-movie-file " + quoted_path(path) + " \"TVOD\" 0))").c_str());
    static const char* const forms[] = {
        "(define tr (send m new-movie-track 64 48 0))",
        "(define md (send m new-track-media tr \"sprt\" 600))",
        "(send m begin-media-edits md)",
        "(define s1 (send m qt-new-atom-container))",
        "(send m set-sprite-location s1 '(10 . 10))",
        "(send m set-sprite-layer s1 2)",
        "(send m set-sprite-visible s1 t)",
        "(send m set-sprite-image-index s1 1)",
        "(define s2 (send m qt-new-atom-container))",
        "(send m set-sprite-location s2 '(12 . 14))",
        "(send m set-sprite-layer s2 1)",
        "(send m set-sprite-visible s2 t)",
        "(send m set-sprite-image-index s2 2)",
        "(define key (send m qt-new-atom-container))",
        "(send m add-image-to-container key red nil 1 '(0 . 0) \"red\")",
        "(send m add-image-to-container key blue '(65535 65535 65535) 2 '(2 . 3) \"blue\")",
        "(send m add-sprite-to-sample key s1 1)",
        "(send m add-sprite-to-sample key s2 2)",
        "(send m add-sprite-sample-to-media md key 600 t)",
        "(define moved (send m qt-new-atom-container))",
        "(send m set-sprite-location moved '(20 . 30))",
        "(define over (send m qt-new-atom-container))",
        "(send m add-sprite-to-sample over moved 1)",
        "(send m add-sprite-sample-to-media md over 600 nil)",
        "(send m end-media-edits md)",
        "(send m insert-media-into-track tr 0 0 1200 65536)",
        "(send m set-movie-selection 0 1200)",
    };
    for (const char* f : forms) eval_text(f);
}

uint32_t MovieTest::view_pixel(MovieObject* m, int x, int y) {
    POINT p = point_in(m, m->system_window, POINT{x, y});
    return screen_pixel(m->system_window->hwnd, p.x, p.y);
}

}  // namespace tolvar::test
