// Movies under the engine: QuickTime present (the movie engine in the
// call table) before the boot, so that obj-movie exists; a manual clock on
// the tick seam that the tests move; the frames ffmpeg decoded from the
// test movies; and movie views opened through the language, of a class mov
// (obj-movie with the recorder's slots and logging methods, but for
// size-update and position-update, which are obj-movie's own; it also
// logs auto-place, playing-start and playing-end, calls end-action, when
// not nil, with its name on playing-end, and ignores deactivate).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/seams.h"
#include "tests/support/ui/input_fixture.h"
#include "ui/movie/movie_object.h"

namespace tolvar::test {

// The tick seam at a time the test sets and moves.
class TestClock {
public:
    TestClock();
    void advance(uint32_t ms) { now_ += ms; }
    void set(uint32_t ms) { now_ = ms; }

private:
    static uint32_t read() { return now_; }
    static inline uint32_t now_ = 1000;
    seam::SeamGuard<uint32_t (*)()> guard_;
};

// Frame index of a test movie as ffmpeg decoded it (NAME.rgb), as
// 0x00RRGGBB pixels, top row first; empty when the file is missing.
std::vector<uint32_t> ffmpeg_frame(const std::string& movie, int index, int width, int height);

// The engine in the table and QuickTime present for the life of a scope.
class EngineStarted {
public:
    EngineStarted();
    ~EngineStarted();
};

class MovieTest : public InputTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A mov named name under the window named parent, with the properties
    // of its constructor list (":pathname nil", ":controller? t", ...).
    MovieObject* open_movie(const char* name, const char* parent, const std::string& properties);
    // load-from-pathname with the test movie's path, or a path of its own
    // ("" as nil; a test movie that does not exist: a path where there is
    // no file); the error it raised as "code culprit", or "".
    std::string load(const char* name, const std::string& movie);
    // The view painted: its system window's whole client area repainted.
    void repaint_view(MovieObject* m);
    // The colour at (x, y) of the view, from its system window's DC.
    static uint32_t view_pixel(MovieObject* m, int x, int y);

    EngineStarted* engine = nullptr;
    TestClock clock;
};

}  // namespace tolvar::test
