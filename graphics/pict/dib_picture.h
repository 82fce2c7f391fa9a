// Telling the two kinds of picture data apart: a packed device-independent
// bitmap (a Windows bitmap-information header, then the colours and bits)
// or Macintosh PICT data.
#pragma once

#include <cstdint>

namespace tolvar {

// True when the size bytes at data begin with a bitmap-information header:
// header size 40, one plane, at most 32 bits per pixel.
bool is_dib_picture(const uint8_t* data, uint32_t size);

}  // namespace tolvar
