// TextObject: the native part of every obj-text view, a window that is
// its own styled-text editor. This header is its record: the text in a gap
// buffer, the style runs, the line table, the position caches, the three
// shared tables, the selection and insertion point, the open edit run and
// the view's flags; the operations on it live in the headers beside it:
//
//   style_tables.h    style and paragraph entries, shared and counted
//   picture_table.h   pictures and linked objects anchored in the text
//   text_buffer.h     the gap buffer and edit runs; style_runs.h, line_table.h
//   line_layout.h     one line laid out; line_geometry.h points, heights,
//                     caches; rewrapping.h the line table made again
//   text_editing.h    typing, deleting, blocks, pictures; text_caret.h,
//                     text_selection.h, caret_moves.h, linked_objects.h
//   text_drawing.h    drawing, painting, highlights; text_scrolling.h
//   undo_records.h    the record an edit run leaves
//
// Invariants, outside the operations:
// - The text is contiguous in text[0, length) unless an edit run is open
//   (edit_kind non-zero); then a gap of gap_size bytes sits at
//   insertion.offset. LF and NUL are never stored.
// - Runs are contiguous and in order from run 0 at offset 0; the record at
//   run_count is a sentinel {length, -1, -1}. Lines likewise, their
//   sentinel's start being length; the last line is break_hard.
// - Each style entry's refcount is the number of runs naming it plus one
//   when typing_style names it; paragraph entries count their runs.
// - Pictures are sorted by position and never overlap.
// - sel_start.offset <= sel_end.offset, or sel_start.offset is -1.
//
// Counts, offsets and widths are 32-bit: no text reaches a limit of 16 bits.
// The storage of the text, runs, lines, caches and tables is in handles
// (handle_array.h), kept locked for the life of the object.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "graphics/colours.h"
#include "text/handle_array.h"
#include "text/style_tables.h"
#include "ui/window/window_object.h"

namespace tolvar {

// Edit kinds: the edit run open, and the kind of its undo record.
constexpr uint16_t EDIT_NONE = 0;
constexpr uint16_t EDIT_INSERT = 2;          // typing and block insertion
constexpr uint16_t EDIT_DELETE_BACK = 3;     // backspace, deletion of a selection
constexpr uint16_t EDIT_REPLACE = 4;         // typing after backspacing
constexpr uint16_t EDIT_DELETE_FORWARD = 7;

// Line kinds.
constexpr uint16_t BREAK_HARD = 5;  // ends with CR or ETX, or is the last line
constexpr uint16_t BREAK_SOFT = 6;  // the text wraps

// Characters with a meaning of their own.
constexpr uint8_t CH_ETX = 3;  // ends a paragraph and a printed page
constexpr uint8_t CH_TAB = 9;  // a tab, and the placeholder of a picture or linked object
constexpr uint8_t CH_LF = 10;
constexpr uint8_t CH_CR = 13;  // ends a paragraph
inline bool ends_paragraph(uint8_t c) { return c == CH_CR || c == CH_ETX; }

struct StyleRun {
    int32_t start;      // offset of its first character
    int32_t style;      // index into the style table; -1 in the sentinel
    int32_t paragraph;  // index into the paragraph table; -1 in the sentinel
    RGBColor color;
};

struct LineRecord {
    int32_t start;
    int32_t height;  // pixels
    int32_t extra;   // height minus ascent minus descent
    int32_t ascent;
    uint16_t kind;   // BREAK_HARD or BREAK_SOFT
};

// A place in the text: offset, and the line and column it falls at.
struct TextPlace {
    int32_t line;
    int32_t column;
    int32_t offset;
};

// The x positions of one laid-out line: entry 0 is where the line starts,
// entry k the x after its k-th character, relative to the left edge of the
// text. Blocks of 256 positions.
struct PositionCache {
    HandleArray<int32_t> positions;
    int32_t blocks = 0;
    int32_t line = -1;    // the line it holds, -1 none
    int32_t length = 0;   // that line's length
};

// What the open edit run will leave as its undo record.
struct PendingUndo {
    uint16_t kind = 0;
    int32_t position = 0;
    int32_t length = 0;
    Handle saved_text = 0;
    Handle typed_text = 0;
};

struct PictureEntry;

class TextObject : public WindowObject {
public:
    // The window's construction; tracking off, no storage yet.
    TextObject() = default;

    // The window's values, then the language objects linked into the text,
    // so that none is freed while the text still sends to it.
    void mark() override;
    // Gives back the storage the object alone owns: its handles.
    void release() override;
    bool is_text() const override { return true; }
    // window_open, then the text's storage and its first line.
    void open() override;
    // The focus cleared, the pictures removed (each linked object told),
    // the storage given back, then the window's destruction.
    void destroy() override;

    // The text paginated on the printer (text_printing.h).
    Value print_window(int16_t x, int16_t y, bool use_offscreen) override;
    void scroll(int32_t dx, int32_t dy, bool copy) override;
    void start_scroll() override;
    void end_scroll() override;
    void activate_focus() override;
    void deactivate_focus() override;
    void begin_repaint() override;
    void end_repaint() override;
    void paint() override;
    void mouse_down(int16_t h, int16_t v) override;
    void mouse_up(int16_t h, int16_t v) override;
    void mouse_drag(int16_t h, int16_t v) override;
    void key_down(int16_t code) override;
    // The clipboard verbs (text_clipboard.h).
    void cut() override;
    void copy() override;
    void paste() override;
    void clear() override;
    void select_all() override;
    // The window's, then the whole text wrapped again.
    void set_click_zone(Value zone) override;
    Value get_content() override;
    Value get_selection() override;

    // The view.
    int32_t wrap_width = 0;        // width available to a line
    uint8_t auto_view = 0;         // edits and caret moves scroll to the insertion point
    uint8_t caret_created = 0;
    uint8_t focused = 0;           // only then are the selection and the caret shown
    uint8_t tracking = 0;          // a press is being followed
    uint8_t undo_suppressed = 0;   // while an undo or redo replays edits
    uint8_t full_line_only = 0;    // a line cut by the view's bottom is not drawn
    uint8_t caret_shown = 0;
    uint8_t invalidate = 0;        // changes invalidate the view

    // The text.
    LockedBlock text_block;        // capacity + 2 bytes
    int32_t length = 0;
    int32_t capacity = 0;
    uint8_t* text() const { return text_block.bytes; }

    // Runs and lines, each array with its sentinel.
    HandleArray<StyleRun> runs;    // run_capacity + 2 records
    int32_t run_count = 0;
    int32_t run_capacity = 0;
    HandleArray<LineRecord> lines;  // line_capacity + 2 records
    int32_t line_count = 0;
    int32_t line_capacity = 0;

    // The shared tables.
    HandleArray<StyleEntry> styles;
    int32_t style_count = 0;
    HandleArray<ParagraphFormat> paragraphs;
    int32_t paragraph_count = 0;
    HandleArray<PictureEntry> pictures;
    int32_t picture_count = 0;
    int32_t picture_capacity = 0;

    // The insertion line's positions, and the last other line asked for.
    PositionCache caret_cache;
    PositionCache line_cache;

    // Selection (sel_start.offset -1: none) and insertion point; while an
    // edit run is open insertion.offset is also the start of the gap.
    TextPlace sel_start{0, 0, -1};
    TextPlace sel_end{0, 0, -1};
    TextPlace insertion{0, 0, 0};
    int32_t typing_style = -1;     // holds one reference while set
    RGBColor typing_color{0, 0, 0};
    int32_t insertion_run = 0;

    // The edit run.
    int32_t gap_size = 0;
    int32_t gap_at_run_start = 0;
    uint16_t edit_kind = EDIT_NONE;
    PendingUndo undo;

    int32_t text_height = 0;       // all lines but the last: the vertical scroll limit
    int32_t caret_height = 0;

    // The linked objects taken out of the text and not yet told
    // close-linked-object (a list, kept alive with the object).
    Value closed_links = nil;
};

// The TextObject behind a language object; error 2 with the value when it
// is not opened or its native part is no text.
TextObject* text_object_of(Value language_object);

// The factory of obj-text: a new TextObject as a cpp object pointer value;
// error 9 with nil when its storage cannot be had.
Value text_factory();

// The text has its storage: it was opened and not destroyed.
inline bool text_has_storage(const TextObject& t) { return t.text_block.handle != 0; }

}  // namespace tolvar
