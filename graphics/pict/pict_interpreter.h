// The picture interpreter: plays PICT data of version 1 or 2 as GDI calls
// on the DC of the current port, mapping the picture's coordinates onto a
// destination rectangle. Anything else draws nothing (DrawPicture sends
// packed DIBs elsewhere).
//
// The picture is untrusted: every read is bounded by its length, and the
// first damage (a length that runs past the end, an impossible size) ends
// the drawing as an opcode outside the table does: what came before is
// drawn and the DC's state is put back. Only a failure to get memory for
// a pixel map is reported, as error 9 after the state is put back.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

// bytes: the locked data of a picture handle, length bytes long;
// destination in the current port's logical coordinates. Called by
// DrawPicture.
void pict_interpreter(const uint8_t* bytes, uint32_t length, const RECT& destination);

}  // namespace tolvar
