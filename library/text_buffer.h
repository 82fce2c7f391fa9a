// The text-buffer utilities: structural search in source text, strings out
// of buffers, and the conversions between the Macintosh character set, the
// Windows one and ISO 8859-1 (with CR and CR LF line ends).
#pragma once

#include <cstdint>

namespace tolvar {

// Line boundaries in a text of length bytes: the start of the line holding
// offset (just after the CR or LF before it; 0 for a negative offset), and
// the next CR or LF at or after offset (the length when there is none).
// They are the bodies of the text control's ed-line-start and ed-line-end
// methods, which the text control registers on its class.
int32_t text_line_start(const uint8_t* text, int32_t length, int32_t offset);
int32_t text_line_end(const uint8_t* text, int32_t length, int32_t offset);

}  // namespace tolvar
