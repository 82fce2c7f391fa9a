#include "text/text_buffer.h"

#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/eval.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "text/line_geometry.h"
#include "text/line_layout.h"
#include "text/line_table.h"
#include "text/linked_objects.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/style_runs.h"
#include "text/style_tables.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_selection.h"
#include "text/text_symbols.h"
#include "text/undo_records.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

constexpr int32_t CONTENT_LIMIT = 32000;
constexpr int32_t FIRST_CAPACITY = 16;
constexpr int32_t FIRST_LINE_CAPACITY = 40;
constexpr int32_t FIRST_RUN_CAPACITY = 1;
constexpr int32_t POSITION_BLOCK = 256;
constexpr RGBColor BLACK{0, 0, 0};

// The buffer's capacity made at least `wanted`, by the growth rule.
void grow_to(TextObject& t, int64_t wanted) {
    int64_t capacity = t.capacity;
    if (wanted <= capacity) return;
    int64_t grown = capacity <= 2024 ? capacity + capacity / 2 : capacity + 1024;
    capacity = std::max(grown, wanted);
    if (capacity > 0x7FFFFF00) raise_error(ERR_MEMORY, nil);
    t.text_block.resize(static_cast<uint64_t>(capacity) + 2);
    t.capacity = static_cast<int32_t>(capacity);
}

// The text after the gap moved up by `by`, the gap grown by it.
void widen_gap(TextObject& t, int32_t by) {
    int32_t after = t.insertion.offset + t.gap_size;
    int32_t tail = t.length - t.insertion.offset;
    std::memmove(t.text() + after + by, t.text() + after, static_cast<uint32_t>(tail));
    t.gap_size += by;
    t.gap_at_run_start += by;
}

void close_gap(TextObject& t) {
    int32_t i = t.insertion.offset;
    std::memmove(t.text() + i, t.text() + i + t.gap_size, static_cast<uint32_t>(t.length - i));
    t.gap_size = 0;
    t.gap_at_run_start = 0;
}

// Typing after backspacing: the characters deleted so far become the
// record's saved text, and the run goes on as a replace.
void turn_into_replace(TextObject& t) {
    int32_t count = t.gap_size - t.gap_at_run_start;
    Handle saved = NewHandle(static_cast<uint32_t>(count));
    if (!saved) raise_error(ERR_MEMORY, nil);
    if (count > 0) {
        HandleLock lock(saved);
        std::memcpy(lock.bytes(), t.text() + t.insertion.offset, static_cast<uint32_t>(count));
    }
    t.undo = PendingUndo{EDIT_REPLACE, t.insertion.offset, count, saved, 0};
    t.gap_at_run_start = t.gap_size;
    t.edit_kind = EDIT_REPLACE;
}

void open_run(TextObject& t, uint16_t kind) {
    t.edit_kind = kind;
    text_measure_caret_line(t, t.insertion.line);
    t.insertion.offset = text_offset_of_line_column(t, t.insertion.line, t.insertion.column);
    int32_t i = t.insertion.offset;
    t.gap_size = t.gap_at_run_start = t.capacity - t.length;
    std::memmove(t.text() + i + t.gap_size, t.text() + i, static_cast<uint32_t>(t.length - i));
    t.insertion_run = text_run_of_offset(t, i);
    if (t.typing_style < 0) {
        text_set_typing_style(t, t.runs[t.insertion_run].style);
        t.typing_color = t.runs[t.insertion_run].color;
    }
}

void allocate_cache(PositionCache& cache) {
    cache.positions.allocate(POSITION_BLOCK);
    cache.blocks = 1;
    cache.line = -1;
    cache.length = 0;
}

}  // namespace

uint8_t text_char_at(const TextObject& t, int32_t offset) {
    if (offset < 0 || offset >= t.length) raise_error(ERR_TYPE, long_to_value(offset));
    return text_byte(t, offset);
}

uint8_t* text_get_buffer(TextObject& t) {
    TreeWalk walk;
    text_end_edit_run(t);
    return t.text();
}

Value text_get_content(TextObject& t) {
    int32_t n = std::min(t.length, CONTENT_LIMIT);
    // Copied out first: making the string may collect, never move the text.
    static char copy[CONTENT_LIMIT + 1];
    for (int32_t i = 0; i < n; ++i) copy[i] = static_cast<char>(text_byte(t, i));
    return make_string_from_bytes(copy, static_cast<uint32_t>(n));
}

void text_grow_buffer(TextObject& t, int32_t n) {
    int64_t wanted = n > 0 ? static_cast<int64_t>(t.capacity) + n : t.capacity + 1;
    grow_to(t, std::max<int64_t>(wanted, static_cast<int64_t>(t.length) + std::max(n, 0) + 1));
}

void text_begin_edit_run(TextObject& t, uint16_t kind, int32_t n) {
    for (;;) {
        if (static_cast<int64_t>(t.length) + n >= t.capacity) {
            int32_t before = t.capacity;
            text_grow_buffer(t, n);
            if (t.edit_kind != EDIT_NONE) widen_gap(t, t.capacity - before);
        }
        if (kind == t.edit_kind) return;
        if (kind == EDIT_INSERT && t.edit_kind == EDIT_REPLACE) return;
        if (kind == EDIT_INSERT && t.edit_kind == EDIT_DELETE_BACK) {
            turn_into_replace(t);
            return;
        }
        if (t.edit_kind == EDIT_NONE) break;
        // save-undo may edit the text again, or destroy the view.
        text_end_edit_run(t);
        if (!window_alive(&t) || !text_has_storage(t)) return;
    }
    open_run(t, kind);
}

void text_end_edit_run(TextObject& t) {
    if (t.edit_kind == EDIT_NONE) return;
    TreeWalk walk;
    bool sending = !t.undo_suppressed;
    PendingUndo record = sending ? text_build_undo(t) : PendingUndo{};
    if (!sending && t.undo.kind == EDIT_REPLACE) DisposeHandle(t.undo.saved_text);
    t.undo = PendingUndo{};
    RootedValue list(nil);
    if (sending) {
        // Handed over with the record: the image disposes of them.
        list = text_make_undo_record(record);
    }
    t.edit_kind = EDIT_NONE;
    close_gap(t);
    if (sending) send_to_object(t.language_object, tsym.save_undo, static_cast<Value>(list));
}

void text_drop_edit_run(TextObject& t) {
    if (t.edit_kind == EDIT_NONE) return;
    if (t.undo.kind == EDIT_REPLACE) DisposeHandle(t.undo.saved_text);
    t.undo = PendingUndo{};
    t.edit_kind = EDIT_NONE;
    close_gap(t);
}

void text_shift_positions(TextObject& t, int32_t n) {
    for (int32_t r = t.insertion_run + 1; r <= t.run_count; ++r) t.runs[r].start += n;
    for (int32_t l = t.insertion.line + 1; l <= t.line_count; ++l) t.lines[l].start += n;
    int32_t at = t.insertion.offset;
    for (int32_t k = 0; k < t.picture_count; ++k) {
        PictureEntry& e = t.pictures[k];
        if (e.position >= at) e.position += n;
        if (e.end > at) e.end += n;
    }
}

void text_reset_styles(TextObject& t) {
    text_hide_caret(t);
    text_drop_edit_run(t);
    FontRecord kept = t.styles[t.typing_style >= 0 ? t.typing_style : t.runs[0].style].font;
    text_dispose_pictures(t);
    t.sel_start = t.sel_end = TextPlace{0, 0, -1};
    text_set_typing_style(t, -1);
    t.typing_color = t.window_fore_color;
    t.insertion = TextPlace{0, 0, 0};
    t.insertion_run = 0;
    t.text_height = 0;
    t.scroll_v = 0;
    t.scroll_h = 0;
    t.caret_height = 0;
    t.undo_suppressed = 0;
    t.length = 0;
    t.line_count = 1;
    t.lines[0] = LineRecord{0, 0, 0, 0, BREAK_HARD};
    t.lines[1] = LineRecord{0, 0, 0, 0, BREAK_HARD};
    t.run_count = 1;
    t.runs[0] = StyleRun{0, 0, 0, BLACK};
    t.runs[1] = StyleRun{0, -1, -1, BLACK};
    for (int32_t i = 1; i < t.style_count; ++i) t.styles[i].refcount = 0;
    StyleEntry& first = t.styles[0];
    first.refcount = 1;
    first.font = kept;
    text_style_metrics(t, first);
    for (int32_t i = 1; i < t.paragraph_count; ++i) t.paragraphs[i] = ParagraphFormat{};
    t.paragraphs[0] = text_default_paragraph();
    t.paragraphs[0].refcount = 1;
    text_forget_caches(t);
    LineMetrics m;
    text_layout_line(t, 0, &m, nullptr, 0);
    t.lines[0].height = m.height;
    t.lines[0].extra = m.extra;
    t.lines[0].ascent = m.ascent;
}

bool text_set_text(TextObject& t, const uint8_t* bytes, int32_t n) {
    TreeWalk walk;
    if (n < 0) n = 0;
    // Room first: a failure leaves the old text.
    grow_to(t, static_cast<int64_t>(n) + 1);
    text_reset_styles(t);
    bool whole = true;
    int32_t kept = 0;
    uint8_t* out = t.text();
    for (int32_t i = 0; i < n; ++i) {
        uint8_t c = bytes[i];
        if (c == 0) {
            whole = false;
            continue;
        }
        if (c == CH_LF) {
            if (i > 0 && bytes[i - 1] == CH_CR) continue;
            c = CH_CR;
        }
        out[kept++] = c;
    }
    t.length = kept;
    t.runs[1].start = kept;
    t.lines[1].start = kept;
    text_forget_caches(t);
    try {
        text_rewrap(t, 0);
    } catch (...) {
        // No room for the lines: an empty text rather than a broken one.
        t.length = 0;
        t.runs[1].start = 0;
        t.lines[1].start = 0;
        throw;
    }
    text_set_selection(t, 0, 0);
    if (!window_alive(&t)) return whole;
    text_invalidate_view(t);
    text_tell_closed_links(t);
    return whole;
}

void text_allocate_storage(TextObject& t) {
    try {
        t.text_block.allocate(FIRST_CAPACITY + 2);
        t.capacity = FIRST_CAPACITY;
        t.length = 0;
        t.runs.allocate(FIRST_RUN_CAPACITY + 2);
        t.run_capacity = FIRST_RUN_CAPACITY;
        t.lines.allocate(FIRST_LINE_CAPACITY + 2);
        t.line_capacity = FIRST_LINE_CAPACITY;
        allocate_cache(t.caret_cache);
        t.line_cache = PositionCache{};
        text_init_style_table(t);
        text_init_paragraph_table(t);
        text_init_picture_table(t);
    } catch (...) {
        text_free_storage(t);
        throw;
    }
}

void text_free_storage(TextObject& t) {
    if (t.edit_kind == EDIT_REPLACE || t.undo.kind == EDIT_REPLACE) DisposeHandle(t.undo.saved_text);
    t.undo = PendingUndo{};
    t.edit_kind = EDIT_NONE;
    t.gap_size = t.gap_at_run_start = 0;
    t.text_block.dispose();
    t.runs.dispose();
    t.lines.dispose();
    t.caret_cache.positions.dispose();
    t.line_cache.positions.dispose();
    t.caret_cache = PositionCache{};
    t.line_cache = PositionCache{};
    text_forget_style_table(t);
    text_forget_paragraph_table(t);
    t.pictures.dispose();
    t.picture_count = t.picture_capacity = 0;
    t.length = t.capacity = t.run_count = t.run_capacity = t.line_count = t.line_capacity = 0;
}

}  // namespace tolvar
