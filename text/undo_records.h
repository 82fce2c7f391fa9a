// Undo records. The text keeps no history: each edit run that ends becomes
// one record, handed to the language object with save-undo, and the
// application keeps its own stack. A record is the list
// (kind position length saved-text typed-text), the two texts pointer
// values of kind handle (holding 0 when absent), which belong to whoever
// holds the record.
#pragma once

#include <cstdint>

#include "core/handles.h"
#include "core/value.h"
#include "text/text_object.h"

namespace tolvar {

// The record of the open run, read from the gap: kind 2 the characters
// before the gap, 3 those at its start, 7 those at its end, 4 the text
// saved when it turned into a replace plus what was typed since. Handles
// are made even for no characters. Error 9 when they cannot be had, with
// nothing made.
PendingUndo text_build_undo(const TextObject& t);
// The language list of a record.
Value text_make_undo_record(const PendingUndo& record);

}  // namespace tolvar
