// The movie engine's objects behind QuickTime's references, and the
// registry that tells the references it made from any other: every entry
// finds its objects through find<T>, so that a reference the engine did
// not make, or has disposed, is refused (-50) and never read.
//
// Invariants: an object is in the registry from its making to its
// disposal; a controller's movie is null once that movie is disposed; the
// current port is always a live port (the default one at least) while the
// engine runs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/movie/engine/movie_codecs.h"
#include "ui/movie/engine/movie_file.h"
#include "ui/movie/quicktime_calls.h"

namespace tolvar::engine {

enum class Kind : uint8_t { movie, track, media, time_base, controller, port, pixels };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
};

struct EngineMovie;
struct EngineTrack;

struct EngineTimeBase : Object {
    explicit EngineTimeBase(EngineMovie* m) : Object(Kind::time_base), movie(m) {}
    EngineMovie* movie;
};

struct EngineMedia : Object {
    explicit EngineMedia(EngineTrack* t) : Object(Kind::media), track(t) {}
    EngineTrack* track;
    bool editing = false;  // between BeginMediaEdits and EndMediaEdits
};

struct SpriteScene;

// A track's decoding: the frame of the sample decoded last, and the bytes
// of the sample read last (both kept between frames, so that playing
// allocates nothing once they have grown); for a sprite track, the scene
// of its key frame read last.
struct VideoState {
    VideoState();
    ~VideoState();
    VideoState(VideoState&&) noexcept;
    VideoState& operator=(VideoState&&) noexcept;
    Frame frame;
    int64_t decoded = -1;  // the sample the frame shows; -1 for none
    std::vector<uint8_t> sample;
    std::unique_ptr<SpriteScene> scene;
};

struct EngineTrack : Object {
    EngineTrack(EngineMovie* m, size_t i) : Object(Kind::track), movie(m), index(i), media(this) {}
    EngineMovie* movie;
    size_t index;  // in the movie's information
    EngineMedia media;
    VideoState video;
};

struct EnginePort;

// The pixel map of an offscreen world (GetGWorldPixMap).
struct EnginePixels : Object {
    explicit EnginePixels(EnginePort* p) : Object(Kind::pixels), port(p) {}
    EnginePort* port;
};

// A port: the one the engine starts with (no window), a window's
// association, or an offscreen world: over a bitmap selected in a DC, or
// of its own (QTNewGWorld: a top-down DIB section in a DC of its own,
// bounds its coordinates).
struct EnginePort : Object {
    EnginePort() : Object(Kind::port), pixels(this) {}
    HWND window = nullptr;
    HDC dc = nullptr;          // of a world
    HBITMAP bitmap = nullptr;  // of a world
    bool owns_bitmap = false;  // a world made over a given bitmap owns neither
    HGDIOBJ dc_bitmap = nullptr;  // the DC's own, selected back before the DC goes
    void* bits = nullptr;      // of a world of its own
    int32_t depth = 0, stride = 0;
    qt::QdRect bounds{0, 0, 0, 0};
    bool clipped = false;
    qt::QdRect clip{0, 0, 0, 0};
    qt::RGBColor back_colour{0xFFFF, 0xFFFF, 0xFFFF};
    qt::CQDProcs* procs = nullptr;  // the bottleneck record installed, or none
    EnginePixels pixels;
};

struct EngineMovie : Object {
    EngineMovie() : Object(Kind::movie), time_base(this) {}
    MovieInfo info;
    std::unique_ptr<MovieSamples> source;
    EngineTimeBase time_base;
    std::vector<std::unique_ptr<EngineTrack>> tracks;
    qt::QdRect box{0, 0, 0, 0};
    EnginePort* port = nullptr;  // where it draws: the port current when it was made
    bool active = false;
    bool looping = false;
    // Its time: time_at_anchor at tick anchor_ms, moving at rate (16.16).
    int64_t time_at_anchor = 0;
    uint32_t anchor_ms = 0;
    qt::Fixed rate = 0;
};

struct EngineController : Object {
    EngineController() : Object(Kind::controller) {}
    EngineMovie* movie = nullptr;
    EnginePort* port = nullptr;
    qt::QdRect bounds{0, 0, 0, 0};
    qt::QdRect grow_box{0, 0, 0, 0};
    int32_t flags = 0;
    bool visible = true;
    bool active = false;
    int16_t volume = 0x100;
    // What it drew last, so that idle draws only a change.
    int64_t drawn_sample = -2;
    int32_t drawn_thumb = -1;
    bool drawn_playing = false;
    HWND tasked_window = nullptr;  // whose timer tasks the playing movie
};

// The registry.
void register_object(Object* o, bool counted);
// Removes it (and counts it out when it was counted); the caller frees it.
void unregister_object(Object* o, bool counted);
bool is_registered(const void* reference);
Object* find_object(const void* reference, Kind kind);
template <typename T>
T* find(const void* reference, Kind kind) {
    return static_cast<T*>(find_object(reference, kind));
}
// Every registered object of a kind.
std::vector<Object*> objects_of(Kind kind);
// The objects made and not yet disposed that their maker must dispose:
// movies, controllers, port associations, worlds, open movie files,
// compression sequences, handles (pictures and atom containers among them)
// and pointers.
extern int32_t live_objects;
void count_live(int32_t change);

// The last result of the movie toolbox (GetMoviesError).
extern qt::OSErr last_movies_error;

// The port drawing goes to.
extern EnginePort* port_in_use;
extern EnginePort* first_port;

// Opaque references both ways.
template <typename R, typename O>
R reference_of(O* object) {
    return reinterpret_cast<R>(object);
}

}  // namespace tolvar::engine
