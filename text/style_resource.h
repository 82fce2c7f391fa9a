// The StyleResource: the portable form of the styles, paragraph formats
// and pictures of a range of text, without its characters (a picture's
// placeholder TAB is in the text already when a resource is applied).
// Big-endian. Eleven layouts are read, versions 0, 2, 5, 6, 7, 8, 9, 10,
// 11, 12 and 14; version 14 is the one written. It is what get-style-res
// and get-styled-text make, what set-style-res, insert-styled-text and a
// styled paste apply, and what the clipboard carries beside the text.
//
// Version 14: a header {u16 version, u32 run count, i16 picture count},
// then per run 92 bytes {u32 start in the range, u16 red green blue, u16
// style bits, u16 size, u8 face length, 32 face bytes, pad, u16 reserved
// (the paragraph entry's count when written), u16 justification,
// interline, 10 x u16 tab stops, 10 x u8 tab kinds, u16 default tab,
// first, left and right margins}, then per picture {u32 position in the
// range, u32 data size, u8 alignment, the data padded to an even length}
// or, for a picture met before in the resource, {..., size 0xFFFFFFFF,
// alignment, u16 index of the picture record holding the data}.
//
// A resource is outside input (any program may put one on the clipboard):
// the reader stays inside its bytes, takes the records that fit, brings
// each run start into [the previous start, the range's end], drops a
// picture outside the range or off a placeholder and a back-reference to
// no earlier record, and cuts and terminates every face at 31 characters.
#pragma once

#include <cstdint>

#include "core/handles.h"
#include "text/text_object.h"

namespace tolvar {

constexpr int16_t STYLE_RESOURCE_VERSION = 14;
// The header of the layouts from 8 on (version, run count, picture count)
// and the size word of a picture record that names an earlier one.
constexpr uint32_t STYLE_RESOURCE_HEADER_SIZE = 8;
constexpr uint32_t STYLE_RESOURCE_REPEATED = 0xFFFFFFFF;

// A new handle holding the version-14 resource of [start, end): the runs
// from the one holding start to the one holding end - 1 (black without
// colours), the pictures (not the linked objects) placed in the range.
// Error 9 when it cannot be had.
Handle text_write_style_res(TextObject& t, int32_t start, int32_t end, bool with_colors);

// Applies a resource to [start, end) (brought into the text): the runs of
// its records styled there, each record's paragraph fields given to the
// paragraph it starts (and the rest of that paragraph), its pictures
// added. Nothing for fewer than two bytes. An unknown version raises
// "Bad version (%d) in set_style_res". The caller lays the lines out
// again.
void read_style_resource(TextObject& t, const uint8_t* bytes, uint64_t size, int32_t start, int32_t end);
// The same from a handle (0: nothing).
void set_style_res(TextObject& t, Handle resource, int32_t start, int32_t end);

// The sizes of the old layouts: 0 and 12 read as 9, 9 as 7, 10 as 8, 14
// as 12, any other n as n x 7 / 10.
int16_t convert_mac_font_size(uint16_t size);

}  // namespace tolvar
