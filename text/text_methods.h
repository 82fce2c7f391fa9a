// The methods of obj-text: each acts on the TextObject behind self
// (text_object_of: error 2 when self is not an opened text) and converts
// its arguments and answer. The text objects module registers the
// engine's (text and buffer, selection and view, geometry, linked
// objects, the two line-boundary methods), the styled text module the
// model's (attributes, pictures, the style resource and styled text,
// undo, and the primitive dispose-undo).
//
// Conventions: offsets, lines, runs and sizes are integers (error 2 for
// anything else) unless a method says otherwise; coordinates given as two
// arguments take the low 16 bits of each, or a point value and nil; a
// flag argument is true unless nil or no value; procedures answer no
// value.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "text/text_object.h"

namespace tolvar {

// The text behind self.
TextObject& self_text();

// The engine's methods.
void register_text_buffer_methods(Value text_class);
void register_text_view_methods(Value text_class);
void register_text_geometry_methods(Value text_class);
void register_linked_object_methods(Value text_class);

// The model's methods.
void register_text_attribute_methods(Value text_class);
void register_text_exchange_methods(Value text_class);
void register_text_undo_methods(Value text_class);

}  // namespace tolvar
