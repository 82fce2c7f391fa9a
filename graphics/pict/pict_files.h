// PICT files: a header of 512 bytes of no meaning here, then the picture
// as a 'PICT' resource holds it, so that its frame lies at offsets 514 to
// 521.
#pragma once

#include <windows.h>

#include "core/value.h"

namespace tolvar {

// Draws the file's picture into the rect of the current port. A file that
// cannot be opened raises the file layer's error; one without 10 bytes of
// picture, or that reads short, error 31 with the path. The picture's
// handle is disposed of on every path.
void draw_pict_file(const char* path, RECT destination);

// The frame (left, top, right, bottom) of the PICT file of the pathname:
// error 31 with the pathname for a file shorter than 522 bytes or a short
// read; the file layer's errors for opening and closing.
RECT read_pict_file_frame(Value pathname);

}  // namespace tolvar
