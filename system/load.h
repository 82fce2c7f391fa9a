// Loading source text: data in reader syntax mixed with binary tokens,
// read one after another and evaluated.
#pragma once

#include "core/handles.h"
#include "core/value.h"

namespace tolvar {

// Evaluates the text held in the handle, read in place, with Load-File set
// to the load value for the duration; the handle stays the caller's.
void load_text_handle(Handle text, Value load_value);

// Reads the file named by the pathname and evaluates its forms.
void load_file(Value pathname);

}  // namespace tolvar
