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
#include "tests/support/resource_writer.h"
#include "tests/support/test_support.h"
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

// A path as QuickTime takes it, a counted string (in a buffer the next
// call overwrites).
const uint8_t* counted_path(const std::string& path);

// The engine over the booted layers, with the test's clock.
class EngineTest : public BootedTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The movie of a file (a test movie's name, or a path) through the
    // table, or null with the code.
    static qt::Movie open_movie(const std::string& file, qt::OSErr* code = nullptr);

    EngineStarted* engine = nullptr;
    TestClock clock;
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
    // The maker: a view "m" of 20 x 20 at (175, 75) in s, shown, with an empty movie
    // under its bar, bound to the global m (the tree opened first when it
    // is not).
    MovieObject* open_maker();
    // A Windows path as a string of the language's source text.
    static std::string quoted_path(std::string path);
    // The error the form raised, as "code culprit", or "".
    static std::string error_of(const std::string& form);
    // The picture bytes as a handle value of the language, bound to name.
    static void define_picture(const char* name, const Bytes& picture);
    // The bytes of the atom container the global of that name holds.
    static Bytes container_bytes(const char* name);

    // The test's sprite movie, made through the language with the methods
    // of the global m (an obj-movie): create-movie-file at the path, a
    // sprite track of 64 x 48 (the global tr) whose media (md, scale 600)
    // holds a key frame of 1 s and a sample of 1 s, inserted at normal
    // speed, the selection the whole; the movie file's reference number
    // in the global refnum. Sprite 1 is an 8 x 8 red square at (10, 10),
    // layer 2; sprite 2 an 8 x 8 blue square with a white centre of 4 x 4
    // (made transparent by the white key colour), its registration point
    // (3, 2), at (14, 12), layer 1, so in front. The second sample moves
    // sprite 1 to (30, 20).
    static void make_sprite_movie(const std::string& path);
    // Where the sprite movie's frame (the key frame's, or the second
    // sample's) differs from what its pixels must be, at the point
    // (x0, y0) of the pixels read; "" when nowhere.
    template <typename Pixel>
    static std::string sprite_frame_difference(Pixel pixel, bool moved);
    std::string sprite_movie_difference(MovieObject* m, bool moved) {
        return sprite_frame_difference([&](int x, int y) { return view_pixel(m, x, y); }, moved);
    }

    EngineStarted* engine = nullptr;
    TestClock clock;
};

// Points of the sprite movie's frames and their colours.
struct SpriteSpot {
    int x, y;
    uint32_t key, moved;
};
constexpr SpriteSpot SPRITE_SPOTS[] = {
    {5, 5, 0, 0},               {10, 12, 0xFF0000, 0},      {12, 11, 0x0000FF, 0x0000FF},
    {14, 13, 0xFF0000, 0},      {18, 11, 0x0000FF, 0x0000FF}, {19, 11, 0, 0},
    {32, 22, 0, 0xFF0000},      {63, 47, 0, 0},
};

template <typename Pixel>
std::string MovieTest::sprite_frame_difference(Pixel pixel, bool moved) {
    std::string out;
    for (const SpriteSpot& s : SPRITE_SPOTS) {
        uint32_t expected = moved ? s.moved : s.key, got = pixel(s.x, s.y);
        if (got != expected) {
            out += "(" + std::to_string(s.x) + ", " + std::to_string(s.y) + ") " + std::to_string(got) + " not " +
                   std::to_string(expected) + "; ";
        }
    }
    return out;
}

}  // namespace tolvar::test
