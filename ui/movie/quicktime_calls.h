// The one way the movie code calls QuickTime: a table of typed entries in
// QuickTime's own layouts (QuickDraw rects, time records, 16.16 fixed
// values, 16-bit result codes, references and handles of its own), one
// entry per routine (quicktime_calls.def). Two providers fill it: the
// library of QuickTime for Windows (quicktime_library.h) and, when that
// cannot be had, the movie engine of this program (engine/movie_engine.h).
//
// The table is empty until start-up fills it; the movie code calls it only
// while quicktime_present is set (quicktime.h).
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar::qt {

using OSErr = int16_t;          // 0 is success
using ComponentResult = int32_t;
using Fixed = int32_t;          // 16.16
using TimeValue = int32_t;
using TimeScale = int32_t;
using OSType = uint32_t;        // four characters, the first in the high byte
using QtBoolean = uint8_t;

// Opaque references; only their provider looks inside.
struct MovieRecord;
struct TrackRecord;
struct MediaRecord;
struct TimeBaseRecord;
struct ControllerRecord;
struct GrafPortRecord;
struct GDeviceHandleRecord;
struct ColourTableHandleRecord;
struct PictureHandleRecord;
using Movie = MovieRecord*;
using Track = TrackRecord*;
using Media = MediaRecord*;
using TimeBase = TimeBaseRecord*;
using MovieController = ControllerRecord*;  // a component instance
using GrafPtr = GrafPortRecord*;
using CGrafPtr = GrafPtr;
using GWorldPtr = GrafPtr;  // an offscreen world is a port
// QuickTime's handles (its memory's, not the program's), as opaque as its
// references; each is a pointer, as the library has them.
using GDHandle = GDeviceHandleRecord*;
using CTabHandle = ColourTableHandleRecord*;
using PicHandle = PictureHandleRecord*;

// QuickDraw's rectangle and point: signed 16-bit, top and v first.
struct QdRect {
    int16_t top, left, bottom, right;
};
struct QdPoint {
    int16_t v, h;
};

// A time: the 64-bit value (low word first), its scale, and the time base
// it belongs to (or none).
struct TimeRecord {
    uint32_t value_lo;
    int32_t value_hi;
    TimeScale scale;
    TimeBase base;
};

// A Macintosh event, packed on 2 bytes as QuickTime has it.
#pragma pack(push, 2)
struct EventRecord {
    uint16_t what;
    uint32_t message;
    uint32_t when;
    QdPoint where;
    uint16_t modifiers;
};
#pragma pack(pop)
static_assert(sizeof(EventRecord) == 16);

// The kinds of event (EventRecord::what) the controller reads.
constexpr uint16_t NULL_EVENT = 0;
constexpr uint16_t MOUSE_DOWN = 1;
constexpr uint16_t MOUSE_UP = 2;
constexpr uint16_t KEY_DOWN = 3;
constexpr uint16_t UPDATE_EVENT = 6;
constexpr uint16_t ACTIVATE_EVENT = 8;

// An FSSpec, the way QuickTime names a file: QuickTime for Windows keeps
// the whole path, as a counted string, in its name.
struct FSSpec {
    int16_t volume;
    int32_t directory;
    uint8_t name[256];
};

// The controller's creation flags, actions and information bits used here.
constexpr int32_t MC_TOP_LEFT_MOVIE = 0x01;
constexpr int32_t MC_NOT_VISIBLE = 0x08;
constexpr int16_t MC_ACTION_PLAY = 8;
constexpr int16_t MC_ACTION_GO_TO_TIME = 12;
constexpr int16_t MC_ACTION_SET_VOLUME = 14;
constexpr int16_t MC_ACTION_GET_VOLUME = 15;
constexpr int16_t MC_ACTION_SET_LOOPING = 21;
constexpr int16_t MC_ACTION_GET_LOOPING = 22;
constexpr int16_t MC_ACTION_SET_GROW_BOX_BOUNDS = 25;
constexpr int32_t MC_INFO_HAS_SOUND = 0x20;
constexpr int32_t MC_INFO_IS_PLAYING = 0x40;
constexpr int32_t MC_INFO_IS_LOOPING = 0x80;

// Result codes QuickTime answers.
constexpr OSErr NO_ERR = 0;
constexpr OSErr FILE_NOT_FOUND = -43;
constexpr OSErr PARAMETER_ERROR = -50;
constexpr OSErr MEMORY_FULL = -108;
constexpr OSErr INVALID_TRACK = -2009;
constexpr OSErr NO_MOVIE_FOUND = -2048;  // no readable movie in the file

constexpr OSType four_chars(const char (&c)[5]) {
    return static_cast<OSType>(static_cast<uint8_t>(c[0])) << 24 | static_cast<OSType>(static_cast<uint8_t>(c[1])) << 16 |
           static_cast<OSType>(static_cast<uint8_t>(c[2])) << 8 | static_cast<uint8_t>(c[3]);
}

struct Calls {
#define QUICKTIME_CALL(entry, number, exported, result, parameters) result(__cdecl* entry) parameters;
#include "ui/movie/quicktime_calls.def"
#undef QUICKTIME_CALL
};

}  // namespace tolvar::qt

namespace tolvar {

// The one table.
extern qt::Calls quicktime;

}  // namespace tolvar
