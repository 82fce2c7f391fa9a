#include "text/picture_table.h"

#include "core/memory.h"
#include "library/numbers.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/picture_file.h"
#include "text/text_object.h"

namespace tolvar {

namespace {

// The first entry whose position is at or after the offset.
int32_t first_at_or_after(const TextObject& t, int32_t offset) {
    int32_t low = 0, high = t.picture_count;
    while (low < high) {
        int32_t mid = low + (high - low) / 2;
        if (t.pictures[mid].position < offset) low = mid + 1;
        else high = mid;
    }
    return low;
}

// Room for one more entry, before anything is stored.
void reserve_entry(TextObject& t) {
    if (t.picture_count < t.picture_capacity) return;
    int32_t capacity = progressive_growth_step(t.picture_capacity);
    t.pictures.resize(capacity);
    t.picture_capacity = capacity;
}

}  // namespace

PictureEntry& text_picture_entry(TextObject& t, int32_t k) { return t.pictures[k]; }

void text_init_picture_table(TextObject& t) {
    t.pictures.dispose();
    t.picture_count = 0;
    t.picture_capacity = 0;
}

int32_t text_insert_picture_entry(TextObject& t, int32_t position) {
    reserve_entry(t);
    int32_t index = first_at_or_after(t, position);
    t.pictures.move(index, t.picture_count - index, 1);
    ++t.picture_count;
    t.pictures[index] = PictureEntry{position, position + 1, nil, 0, 0, 0, 0, VALIGN_TOP, 0};
    return index;
}

PictureShown text_prepare_picture(TextObject& t, Handle picture) {
    reserve_entry(t);
    open_picture_file();
    int32_t same = text_find_same_picture(t, picture);
    if (same >= 0) return PictureShown{t.pictures[same].resource_id, t.pictures[same].height, t.pictures[same].width};
    PictureShown shown{};
    shown.resource_id = store_picture(picture, shown.width, shown.height);
    return shown;
}

int32_t text_place_picture(TextObject& t, const PictureShown& shown, int32_t position, int32_t end, uint8_t valign,
                           uint8_t flags) {
    int32_t k = text_insert_picture_entry(t, position);
    t.pictures[k] = PictureEntry{position, end, nil, shown.resource_id, shown.height, shown.width, 0, valign, flags};
    return k;
}

int32_t text_add_picture(TextObject& t, Handle picture, int32_t position, int32_t end, uint8_t valign) {
    reserve_entry(t);
    PictureShown shown = picture ? text_prepare_picture(t, picture) : PictureShown{};
    return text_place_picture(t, shown, position, end, valign, picture ? 0 : PICTURE_LINKED);
}

int32_t text_share_picture(TextObject& t, int32_t k, int32_t position, uint8_t valign) {
    reserve_entry(t);
    PictureEntry shown = t.pictures[k];
    int32_t i = text_insert_picture_entry(t, position);
    PictureEntry& e = t.pictures[i];
    e.resource_id = shown.resource_id;
    e.height = shown.height;
    e.width = shown.width;
    e.valign = valign;
    return i;
}

void text_remove_picture_at(TextObject& t, int32_t k) {
    PictureEntry gone = t.pictures[k];
    // Joined while still in the table, so that it is never unreachable.
    if (gone.flags & PICTURE_LINKED) t.closed_links = cons(gone.object, t.closed_links);
    t.pictures.move(k + 1, t.picture_count - k - 1, -1);
    --t.picture_count;
    if (!(gone.flags & PICTURE_LINKED) && text_picture_resource_user(t, gone.resource_id) < 0) {
        remove_stored_picture(gone.resource_id);
    }
}

void text_dispose_pictures(TextObject& t) {
    while (t.picture_count > 0) text_remove_picture_at(t, 0);
    text_init_picture_table(t);
}

int32_t text_find_picture_at(TextObject& t, int32_t offset) {
    int32_t k = first_at_or_after(t, offset + 1) - 1;
    if (k < 0) return -1;
    const PictureEntry& e = t.pictures[k];
    return e.position == offset || e.end == offset + 1 ? k : -1;
}

int32_t text_next_laid_out_picture(TextObject& t, int32_t offset) {
    int32_t k = first_at_or_after(t, offset);
    while (k < t.picture_count && !picture_laid_out(t.pictures[k])) ++k;
    return k;
}

int32_t text_picture_resource_user(TextObject& t, int16_t id) {
    for (int32_t k = 0; k < t.picture_count; ++k) {
        const PictureEntry& e = t.pictures[k];
        if (!(e.flags & PICTURE_LINKED) && e.resource_id == id) return k;
    }
    return -1;
}

int32_t text_find_same_picture(TextObject& t, Handle picture) {
    for (int32_t k = 0; k < t.picture_count; ++k) {
        const PictureEntry& e = t.pictures[k];
        if (e.flags & PICTURE_LINKED) continue;
        // An id met before was compared then.
        if (text_picture_resource_user(t, e.resource_id) != k) continue;
        if (stored_picture_equals(e.resource_id, picture)) return k;
    }
    return -1;
}

int32_t text_find_linked_object(TextObject& t, Value object) {
    for (int32_t k = 0; k < t.picture_count; ++k) {
        if ((t.pictures[k].flags & PICTURE_LINKED) && t.pictures[k].object == object) return k;
    }
    return -1;
}

POINT text_picture_box(TextObject& t, int32_t k) {
    PictureEntry e = t.pictures[k];
    TextPlace place = text_place_of_offset(t, e.position);
    POINT p = text_line_column_to_point(t, place.line, place.column, LINE_TOP);
    if (!(e.flags & PICTURE_LINKED)) {
        p.x += 2;
        p.y += 2;
    }
    const LineRecord& line = t.lines[place.line];
    int32_t room = line.height - line.extra - e.height;
    if (e.valign == VALIGN_CENTRE) p.y += room / 2;
    else if (e.valign == VALIGN_BOTTOM) p.y += room;
    return p;
}

int32_t text_picture_center(TextObject& t, int32_t k) {
    const PictureEntry& e = t.pictures[k];
    return (e.flags & PICTURE_LINKED) ? e.centre : e.height / 2;
}

}  // namespace tolvar
