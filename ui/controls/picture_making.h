// Pictures made by the picture module: a rect of a window captured, a
// Windows .BMP file taken as a packed DIB, and a picture re-rendered at a
// depth and written as PICT data.
#pragma once

#include "core/value.h"

namespace tolvar {

// get-window-picture on obj-window; convert-bitmap-to-picture and
// standardize-picture.
void register_picture_making(Value window_class);

}  // namespace tolvar
