// Inserting blocks, strings and pictures, and overwriting one character.
#include <algorithm>

#include "core/errors.h"
#include "core/eval.h"
#include "core/handles.h"
#include "core/strings.h"
#include "text/edit_support.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/linked_objects.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/style_runs.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_editing.h"
#include "text/text_scrolling.h"
#include "text/text_symbols.h"
#include "ui/events/scrolling.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

bool dropped(uint8_t c) { return c == 0 || c == CH_LF; }

// A copy of bytes that may lie in the language heap, which a collection
// moves, for the length of a scope.
class PtrCopy {
public:
    PtrCopy(const uint8_t* bytes, int32_t n) : block_(new_ptr_or_fail(static_cast<uint32_t>(std::max(n, 1)))) {
        if (n > 0) BlockMove(bytes, block_, static_cast<uint32_t>(n));
    }
    ~PtrCopy() { DisposePtr(block_); }
    PtrCopy(const PtrCopy&) = delete;
    PtrCopy& operator=(const PtrCopy&) = delete;
    const uint8_t* bytes() const { return block_; }

private:
    Ptr block_;
};

// The bytes copied first (a collection may move a string, the deletion
// change the text they come from), the selection deleted, the copy
// inserted; then what every insertion of text tells.
void insert_and_tell(TextObject& t, const uint8_t* bytes, int32_t n) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    PtrCopy copy(bytes, n);
    text_delete_selection(t);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    text_insert_block(t, copy.bytes(), n, true);
    if (!window_alive(&t)) return;
    notify_adjust_scroll(&t);
    if (!window_alive(&t)) return;
    send_to_object(t.language_object, tsym.set_dirty);
}

}  // namespace

void text_insert_block(TextObject& t, const uint8_t* bytes, int32_t n, bool rewrap) {
    TreeWalk walk;
    if (!text_has_storage(t) || n <= 0) return;
    int32_t kept = 0, breaks = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (dropped(bytes[i])) continue;
        ++kept;
        if (ends_paragraph(bytes[i])) ++breaks;
    }
    if (kept == 0) return;
    reserve_for_edit(t, 2, breaks + 2);
    text_begin_edit_run(t, EDIT_INSERT, kept);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    text_hide_caret(t);
    TextPlace before = t.insertion;
    int32_t p = before.offset;
    uint8_t* out = t.text() + p;
    for (int32_t i = 0; i < n; ++i) {
        if (!dropped(bytes[i])) *out++ = bytes[i];
    }
    text_shift_positions(t, kept);
    t.insertion.offset += kept;
    t.gap_size -= kept;
    t.length += kept;
    style_inserted_characters(t, p, kept);
    text_merge_runs(t, t.insertion_run);
    // The lines agree with the text before anything is sent; without
    // rewrap the caller lays them out again once it has styled the block.
    int32_t from = previous_line_soft(t, before.line) ? before.line - 1 : before.line;
    text_relayout(t, from, before.line + 1);
    text_redraw_to_bottom(t, from);
    text_end_edit_run(t);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    if (rewrap && t.auto_view) {
        text_scroll_to_insertion(t);
        if (!window_alive(&t)) return;
    }
    text_place_linked_objects(t, p);
    if (window_alive(&t)) text_place_caret(t);
}

void text_insert_picture(TextObject& t, Handle picture) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    text_delete_selection(t);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    reserve_for_edit(t, 0, 2);
    PictureShown shown = text_prepare_picture(t, picture);
    text_begin_edit_run(t, EDIT_INSERT, 1);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    text_hide_caret(t);
    TextPlace before = t.insertion;
    int32_t p = before.offset;
    t.text()[p] = CH_TAB;
    text_shift_positions(t, 1);
    text_place_picture(t, shown, p, p + 1, VALIGN_TOP, 0);
    ++t.insertion.offset;
    --t.gap_size;
    ++t.length;
    text_forget_line_cache(t);
    int32_t line = before.line;
    // The placeholder is no break: only at the line's start or after a
    // space can it move the break of the line before.
    bool previous = previous_line_soft(t, line) && (before.column == 0 || (p > 0 && text_byte(t, p - 1) == ' '));
    if (previous) {
        text_relayout(t, line - 1, line + 1);
        text_redraw_to_bottom(t, line - 1);
    } else {
        if (repair_line(t, line) == LineChange::SAME) {
            // The picture's part of the line, or all of a justified one.
            const ParagraphFormat& format = t.paragraphs[t.runs[text_run_of_offset(t, p)].paragraph];
            if (format.justification != JUSTIFY_LEFT) {
                text_redraw_line(t, line);
            } else {
                TextPlace at = text_place_of_offset(t, p);
                text_redraw_line_from(t, at.line, text_line_column_to_point(t, at.line, at.column, LINE_TOP).x);
            }
        }
    }
    text_clamp_scroll(t);
    if (t.auto_view) {
        text_scroll_to_insertion(t);
        if (!window_alive(&t)) return;
    }
    text_place_linked_objects(t, p);
    if (window_alive(&t)) text_place_caret(t);
}

void text_replace_char(TextObject& t, int32_t offset, uint8_t ch) {
    TreeWalk walk;
    if (!text_has_storage(t) || offset < 0 || offset >= t.length) raise_error(ERR_TYPE, long_to_value(offset));
    if (ch == 0) raise_error(ERR_TYPE, make_fixnum(ch));
    if (ch == CH_LF) ch = CH_CR;
    uint8_t& slot = t.text()[offset < t.insertion.offset ? offset : offset + t.gap_size];
    uint8_t old = slot;
    reserve_for_edit(t, 0, 2);
    slot = ch;
    int32_t line = text_line_of_offset(t, offset);
    int32_t from = ends_paragraph(old) || ends_paragraph(ch) || previous_line_soft(t, line) ? std::max(line - 1, 0) : line;
    bool moved = text_relayout(t, from, line + 1);
    text_redraw_to_bottom(t, std::max(0, std::min(from, moved ? line - 1 : line)));
}

void text_insert_string(TextObject& t, Value string) {
    if (!is_string(string)) raise_error(ERR_TYPE, string);
    const char* chars = string_chars(string);
    int32_t n = 0;
    while (chars[n]) ++n;
    insert_and_tell(t, reinterpret_cast<const uint8_t*>(chars), n);
}

void text_insert_buffer(TextObject& t, const uint8_t* bytes, int32_t n) {
    if (n > 0 && !bytes) raise_error(ERR_TYPE, long_to_value(n));
    insert_and_tell(t, bytes, n);
}

}  // namespace tolvar
