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

using ScriptCode = int16_t;
using Size = int32_t;
using CodecType = OSType;
using CodecQ = uint32_t;
using CodecFlags = uint16_t;
using ImageSequence = int32_t;  // 0 for none

// QuickTime's handles, its memory's and not the program's: the address of
// a master pointer to the bytes, which stay put while the handle is locked
// (HLock). Pictures, image and sample descriptions and atom containers are
// handles. A pointer is a fixed block of the same memory.
using Handle = char**;
using Ptr = char*;
using PicHandle = Handle;
using ImageDescriptionHandle = Handle;
using SampleDescriptionHandle = Handle;
using QTAtomContainer = Handle;
// An atom: its place in its container (0 is the root); the type and id
// that tell it from its siblings.
using QTAtom = int32_t;
using QTAtomType = OSType;
using QTAtomID = int32_t;

constexpr OSType four_chars(const char (&c)[5]) {
    return static_cast<OSType>(static_cast<uint8_t>(c[0])) << 24 | static_cast<OSType>(static_cast<uint8_t>(c[1])) << 16 |
           static_cast<OSType>(static_cast<uint8_t>(c[2])) << 8 | static_cast<uint8_t>(c[3]);
}

// Opaque references; only their provider looks inside.
struct MovieRecord;
struct TrackRecord;
struct MediaRecord;
struct TimeBaseRecord;
struct ControllerRecord;
struct GrafPortRecord;
struct GDeviceHandleRecord;
struct ColourTableHandleRecord;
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
struct PixMapHandleRecord;
struct CompressorRecord;
struct BitMap;
struct RegionHandleRecord;
struct CompletionProcRecord;
using PixMapHandle = PixMapHandleRecord*;
using CompressorComponent = CompressorRecord*;  // null: any codec
using RgnHandle = RegionHandleRecord*;
using ICMCompletionProcRecordPtr = CompletionProcRecord*;

// QuickDraw's rectangle and point: signed 16-bit, top and v first.
struct QdRect {
    int16_t top, left, bottom, right;
};
struct QdPoint {
    int16_t v, h;
};

// A colour of 16-bit channels.
struct RGBColor {
    uint16_t red, green, blue;
};

// A 3 x 3 matrix, row by row: 16.16 values but for the last column's,
// which are 2.30; the translation is the third row's first two.
struct MatrixRecord {
    Fixed matrix[3][3];
};

// The bottleneck procedures of a colour port: the drawing routines
// QuickDraw calls, which a program may replace. Only the bits procedure
// (every pixel map drawn) is replaced here; the rest are the standard
// ones SetStdCProcs gives.
using QDBitsProc = void(__cdecl*)(const BitMap* source, const QdRect* source_rect, const QdRect* destination_rect,
                                  int16_t mode, RgnHandle mask);
struct CQDProcs {
    void *text, *line, *rect, *round_rect, *oval, *arc, *polygon, *region;
    QDBitsProc bits;
    void *comment, *text_measure, *get_picture, *put_picture, *opcode, *new_proc1, *glyphs, *printer_status,
        *new_proc4, *new_proc5, *new_proc6;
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

// The atoms of sprite samples, and a sprite's properties.
constexpr QTAtomType SPRITE_ATOM = four_chars("sprt");
constexpr QTAtomType SPRITE_SHARED_DATA_ATOM = four_chars("dflt");
constexpr QTAtomType SPRITE_IMAGES_ATOM = four_chars("imct");
constexpr QTAtomType SPRITE_IMAGE_ATOM = four_chars("imag");
constexpr QTAtomType SPRITE_IMAGE_DATA_ATOM = four_chars("imda");
constexpr QTAtomType SPRITE_REGISTRATION_ATOM = four_chars("imrg");
constexpr QTAtomType SPRITE_NAME_ATOM = four_chars("name");
constexpr QTAtomType SPRITE_PROPERTY_MATRIX = 1;
constexpr QTAtomType SPRITE_PROPERTY_VISIBLE = 4;
constexpr QTAtomType SPRITE_PROPERTY_LAYER = 5;
constexpr QTAtomType SPRITE_PROPERTY_IMAGE_INDEX = 100;

// The transfer mode bit that asks for a dithered copy.
constexpr int16_t DITHER_COPY = 0x40;

// The flags of the movie files' creation, and of a sample added to a
// media.
constexpr int32_t CREATE_MOVIE_FILE_DELETE_CURRENT = int32_t(0x80000000);
constexpr int32_t CREATE_MOVIE_FILE_DONT_CREATE_MOVIE = 0x40000000;
constexpr int16_t MEDIA_SAMPLE_NOT_SYNC = 1;
// A compressed frame that becomes the previous one of the next.
constexpr CodecFlags CODEC_FLAG_UPDATE_PREVIOUS = 4;

// Result codes QuickTime answers.
constexpr OSErr NO_ERR = 0;
constexpr OSErr FILE_NOT_FOUND = -43;
constexpr OSErr DUPLICATE_FILE = -48;
constexpr OSErr PARAMETER_ERROR = -50;
constexpr OSErr MEMORY_FULL = -108;
constexpr OSErr NIL_HANDLE = -109;
constexpr OSErr INVALID_TRACK = -2009;
constexpr OSErr INVALID_MEDIA = -2008;
constexpr OSErr NO_MOVIE_FOUND = -2048;  // no readable movie in the file
constexpr OSErr CANNOT_FIND_ATOM = -2101;
constexpr OSErr NOT_LEAF_ATOM = -2102;
constexpr OSErr DUPLICATE_ATOM = -2105;  // a sibling has the type and id
constexpr OSErr INVALID_ATOM_REFERENCE = -2106;
constexpr OSErr INVALID_ATOM_CONTAINER = -2107;
constexpr OSErr NO_CODEC = -8961;  // no compressor for the type and depth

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
