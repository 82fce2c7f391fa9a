#include "text/linked_objects.h"

#include "core/errors.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/rooted_value.h"
#include "graphics/geometry.h"
#include "library/lists.h"
#include "text/edit_support.h"
#include "text/line_table.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// An answer taken as 16 bits; anything but an integer is 0.
int16_t short_answer(Value v) { return is_fixnum(v) ? static_cast<int16_t>(v & 0xFFFF) : 0; }

struct Sizes {
    int16_t width, height, centre;
};

// The object's answers; false when the view went meanwhile.
bool ask_sizes(TextObject& t, Value object, Sizes& out) {
    out.height = short_answer(send_to_object(object, tsym.get_size_y));
    if (!window_alive(&t)) return false;
    out.width = short_answer(send_to_object(object, tsym.get_size_x));
    if (!window_alive(&t)) return false;
    out.centre = short_answer(send_to_object(object, tsym.get_linked_object_center));
    return window_alive(&t) && text_has_storage(t);
}

// The range holds characters of the text and meets no entry.
bool range_free(TextObject& t, int32_t start, int32_t end) {
    if (start < 0 || start >= end || end > t.length) return false;
    for (int32_t k = 0; k < t.picture_count; ++k) {
        if (t.pictures[k].position < end && t.pictures[k].end > start) return false;
    }
    return true;
}

// The first line lying wholly at or after the offset.
int32_t first_line_from(const TextObject& t, int32_t offset) {
    int32_t line = text_line_of_offset(t, offset);
    return t.lines[line].start < offset ? line + 1 : line;
}

// The lines holding entry k laid out again, and redrawn from the first.
void relay_entry(TextObject& t, int32_t k) {
    int32_t start = t.pictures[k].position, end = t.pictures[k].end;
    int32_t line = text_line_of_offset(t, start);
    int32_t from = previous_line_soft(t, line) ? line - 1 : line;
    text_relayout(t, from, std::max(first_line_from(t, end), from + 1));
    text_redraw_to_bottom(t, from);
}

}  // namespace

void text_add_linked_object(TextObject& t, Value object, int32_t start, int32_t end) {
    TreeWalk walk;
    RootedValue kept(object);
    if (!text_has_storage(t) || !range_free(t, start, end)) raise_error(ERR_TYPE, long_to_value(start));
    Sizes sizes;
    if (!ask_sizes(t, kept, sizes)) return;
    // The answers may have changed the text.
    if (!range_free(t, start, end)) raise_error(ERR_TYPE, long_to_value(start));
    reserve_for_edit(t, 0, 2);
    int32_t k = text_place_picture(t, PictureShown{0, sizes.height, sizes.width}, start, end, 0, PICTURE_LINKED);
    t.pictures[k].object = kept;
    t.pictures[k].centre = sizes.centre;
    relay_entry(t, k);
    text_place_linked_objects(t, start);
    if (window_alive(&t)) text_place_caret(t);
}

void text_update_linked_object(TextObject& t, Value object) {
    TreeWalk walk;
    RootedValue kept(object);
    if (!text_has_storage(t) || text_find_linked_object(t, kept) < 0) return;
    Sizes sizes;
    if (!ask_sizes(t, kept, sizes)) return;
    int32_t k = text_find_linked_object(t, kept);
    if (k < 0) return;
    reserve_for_edit(t, 0, 2);
    PictureEntry& e = t.pictures[k];
    e.height = sizes.height;
    e.width = sizes.width;
    e.centre = sizes.centre;
    int32_t line = text_line_of_offset(t, e.position);
    bool one_line = !previous_line_soft(t, line) && e.end <= t.lines[line + 1].start;
    if (!one_line) {
        relay_entry(t, k);
    } else {
        if (repair_line(t, line) == LineChange::SAME) text_redraw_line(t, line);
    }
    text_place_linked_objects(t, t.pictures[k].position);
}

void text_set_linked_object_visible(TextObject& t, Value object, bool flag) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    int32_t k = text_find_linked_object(t, object);
    if (k < 0) return;
    reserve_for_edit(t, 0, 2);
    if (flag) t.pictures[k].flags |= PICTURE_TEXT_VISIBLE;
    else t.pictures[k].flags &= static_cast<uint8_t>(~PICTURE_TEXT_VISIBLE);
    int32_t start = t.pictures[k].position;
    relay_entry(t, k);
    text_place_linked_objects(t, start);
    if (window_alive(&t)) text_place_caret(t);
}

Value text_linked_object_position(TextObject& t, Value object) {
    int32_t k = text_find_linked_object(t, object);
    if (k < 0) return nil;
    RootedValue end(long_to_value(t.pictures[k].end));
    RootedValue tail(cons(end, nil));
    RootedValue position(long_to_value(t.pictures[k].position));
    return cons(position, tail);
}

Value text_linked_objects(TextObject& t) {
    RootedValue list(nil);
    for (int32_t k = 0; k < t.picture_count; ++k) {
        if (t.pictures[k].flags & PICTURE_LINKED) list = cons(t.pictures[k].object, list);
    }
    return list;
}

void text_place_linked_objects(TextObject& t, int32_t from) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    RootedValue objects(nil);
    for (int32_t k = t.picture_count - 1; k >= 0; --k) {
        const PictureEntry& e = t.pictures[k];
        if ((e.flags & PICTURE_LINKED) && e.position >= from) objects = cons(e.object, objects);
    }
    RootedValue text(t.language_object);
    for (Value rest = objects; is_pair(rest); rest = cdr(rest)) {
        RootedValue object(car(rest));
        int32_t k = text_find_linked_object(t, object);
        if (k < 0) continue;
        RootedValue point(point_to_value(text_picture_box(t, k)));
        send_to_object(object, tsym.set_linked_object_position, static_cast<Value>(text), static_cast<Value>(point));
        if (!window_alive(&t) || !text_has_storage(t)) return;
    }
}

void text_tell_closed_links(TextObject& t) {
    TreeWalk walk;
    t.closed_links = list_reverse_in_place(t.closed_links);
    while (is_pair(t.closed_links)) {
        RootedValue object(car(t.closed_links));
        t.closed_links = cdr(t.closed_links);
        send_to_object(object, tsym.close_linked_object);
        if (!window_alive(&t)) return;
    }
}

}  // namespace tolvar
