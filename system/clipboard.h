// The Macintosh scrap on the Windows clipboard. Data is filed under one of
// four scrap types: TEXT (plain text), PICT (a packed DIB, or PICT data in
// the format "CF_MACPICT"), zqmv (movies, "CF_TOLVAR_MOVIE") and LISP
// (language data, "CF_TOLVAR_LISP"). Any other type raises error 47.
#pragma once

#include <cstdint>

#include "core/handles.h"

namespace tolvar {

// A new handle with the clipboard's data of the scrap type (a four-character
// code), or 0 when it holds none or cannot be opened.
Handle GetScrap(uint32_t type);
bool scrap_type_available(uint32_t type);

}  // namespace tolvar
