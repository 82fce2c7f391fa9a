// Sprite images from pictures (add-image-to-container): the picture drawn
// into a 16-bit QuickTime offscreen world of its frame's size, without
// dithering, compressed as one Animation ('rle ') frame, and stored in a
// sample container under 'dflt' / 'imct' as an 'imag' of the id given
// ('imda': the image description, big-endian, then the compressed bytes;
// 'imrg': the registration point; 'name').
//
// With a key colour the world is compressed twice: erased, then erased
// in the key colour with the picture drawn over it, that second frame
// coded against the first; what it leaves equal to the erased world
// (white) is skipped, and a sprite of the image shows what lies behind
// there. So a white key colour makes the background and the picture's
// white pixels transparent, and any other draws the background opaque in
// that colour, the picture's white pixels transparent.
//
// Every failure of QuickTime raises error 62 with its code, after what the
// pipeline had made (handles, world, block, sequence) is disposed and the
// saved world made current again.
#pragma once

#include <optional>

#include "core/value.h"
#include "ui/movie/quicktime_calls.h"

namespace tolvar {

Value m_add_image_to_container(Value container, Value picture, Value key_colour, Value image_id, Value registration,
                               Value name);

// The messages of a drawing procedure, and its type of a failed end.
constexpr int16_t DRAW_BEGIN = 1, DRAW_END = 2, DRAW_BOUNDS = 3, DRAW_IMAGE = 4;
constexpr qt::OSType DRAW_FAILED = qt::four_chars("err ");
constexpr qt::OSType DRAW_IMAGE_TYPE = qt::four_chars("imag");

// A drawing procedure: the message, the rect (filled by DRAW_BOUNDS), the
// world drawn in, a type, and the caller's reference.
using DrawProc = qt::OSErr (*)(int16_t message, qt::QdRect* rect, qt::GWorldPtr world, qt::OSType type,
                               void* reference);

// A 16-bit world of the procedure's bounds drawn and compressed; with a key
// colour twice, as above. The description and data handed out on success
// (0), never otherwise.
qt::OSErr compress_offscreen_image(DrawProc draw, void* reference, const std::optional<qt::RGBColor>& key,
                                   qt::ImageDescriptionHandle* description, qt::Handle* data);

// The picture (a QuickTime handle of PICT data) drawn in the rect of the
// current port with a bits procedure that clears the dither bit.
void draw_picture_in_gworld(qt::PicHandle picture, const qt::QdRect& rect);

// The image atoms written into the container: 0 or the first failing code.
qt::OSErr insert_sprite_image_atoms(qt::QTAtomContainer container, qt::ImageDescriptionHandle description,
                                    int32_t data_size, const void* data, qt::QTAtomID id, qt::Fixed registration_x,
                                    qt::Fixed registration_y, const uint8_t* name);

}  // namespace tolvar
