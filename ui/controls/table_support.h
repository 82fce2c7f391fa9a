// What the table's files share among themselves: safe reads of the
// image's lists, the grids the table builds, the four property lists of a
// cell, and the guards of the DC's text modes and of the port on the
// table (the foreground's is the controls', control_drawing.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"
#include "graphics/fonts.h"
#include "ui/window/window_port.h"

namespace tolvar {

class TableObject;

// Element n and the pair that holds it; nil for a negative n, past the
// end or where the list stops being pairs.
Value element_at(Value list, int32_t n);
Value pair_at(Value list, int32_t n);
// The value after the key in the property list (identity of keys; nil
// when the list is odd there); false when the list does not hold the key.
bool plist_lookup(Value key, Value plist, Value& value);
int16_t clamp_to_short(int32_t n);

// With columns < 1 a plain list of rows entries, else rows lists of
// columns entries; an entry is nil, or with fill a new list (0). Every
// entry is a pair of its own.
Value make_table_grid(int32_t columns, int32_t rows, bool fill);

// The property lists of one cell, from the first level to the last.
struct CellPlists {
    Value cell = nil, column = nil, row = nil, global = nil;
    // The value of the first list holding the key, else the fallback.
    Value lookup(Value key, Value fallback) const;
    // The first list holding the key gives its value; false when none.
    bool find(Value key, Value& value) const;
};
CellPlists cell_plists(TableObject* t, int16_t column, int32_t row);

// The column positions hold at least column_count + 1 edges: missing ones
// follow in the uniform width.
void extend_column_positions(TableObject* t);

// Transparent text at the DC's left and top for the life of a scope: the
// background mode and the alignment put back after.
class TextModes {
public:
    explicit TextModes(HDC dc);
    ~TextModes();
    TextModes(const TextModes&) = delete;
    TextModes& operator=(const TextModes&) = delete;

private:
    HDC dc_;
    int background_mode_ = 0;
    UINT alignment_ = 0;
};

// The port on the table with its font, for the life of a scope.
class TablePort {
public:
    explicit TablePort(TableObject* t);

private:
    WindowFocus focus_;
    PortFont font_;
};

}  // namespace tolvar
