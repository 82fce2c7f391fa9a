#include "text/undo_replay.h"

#include <algorithm>
#include <vector>

#include "core/errors.h"
#include "core/eval.h"
#include "core/handles.h"
#include "text/text_buffer.h"
#include "text/text_editing.h"
#include "text/text_selection.h"
#include "text/text_symbols.h"
#include "ui/events/scrolling.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

constexpr int RECORD_LENGTH = 5;

// The record's five elements, or error 2 with the record.
void elements_of(Value record, Value (&out)[RECORD_LENGTH]) {
    Value rest = record;
    for (Value& element : out) {
        if (!is_pair(rest)) raise_error(ERR_TYPE, record);
        element = car(rest);
        rest = cdr(rest);
    }
    if (rest != nil) raise_error(ERR_TYPE, record);
    for (int i = 3; i < RECORD_LENGTH; ++i) {
        if (tag_of(out[i]) != T_POINTER) raise_error(ERR_TYPE, record);
    }
}

// A record read once, its texts copied out before anything is sent.
struct Replay {
    int32_t kind;
    int32_t position;
    int32_t length;
    std::vector<uint8_t> saved, typed;
};

std::vector<uint8_t> text_of(Handle h, int64_t at_most) {
    std::vector<uint8_t> bytes;
    if (!h) return bytes;
    int64_t n = std::clamp<int64_t>(at_most, 0, GetHandleSize(h));
    if (n > 0) {
        HandleLock lock(h);
        bytes.assign(lock.bytes(), lock.bytes() + n);
    }
    return bytes;
}

Replay unpack(Value record) {
    Value e[RECORD_LENGTH];
    elements_of(record, e);
    if (!is_fixnum(e[0])) raise_error(ERR_TYPE, record);
    Handle saved = cell_data_word(e[3]), typed = cell_data_word(e[4]);
    if ((saved && !handle_is_live(saved)) || (typed && !handle_is_live(typed))) raise_error(ERR_TYPE, record);
    Replay r{fixnum_payload(e[0]), value_to_long(e[1]), value_to_long(e[2]), {}, {}};
    r.saved = text_of(saved, r.length);
    r.typed = text_of(typed, typed ? GetHandleSize(typed) : 0);
    return r;
}

// undo_suppressed for the length of a scope, cleared however it ends.
class Suppressed {
public:
    explicit Suppressed(TextObject& t) : t_(t) { t.undo_suppressed = 1; }
    ~Suppressed() { t_.undo_suppressed = 0; }
    Suppressed(const Suppressed&) = delete;
    Suppressed& operator=(const Suppressed&) = delete;

private:
    TextObject& t_;
};

bool alive(TextObject& t) { return window_alive(&t) && text_has_storage(t); }

int32_t end_of(int32_t position, int64_t length) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(position) + length, INT32_MIN, INT32_MAX));
}

void delete_range(TextObject& t, int32_t from, int32_t to) {
    text_set_selection(t, from, to);
    if (alive(t)) text_delete_selection(t);
}

void insert_at(TextObject& t, int32_t at, const std::vector<uint8_t>& bytes) {
    text_set_selection(t, at, at);
    if (alive(t) && !bytes.empty()) text_insert_block(t, bytes.data(), static_cast<int32_t>(bytes.size()), true);
}

void replay(TextObject& t, const Replay& r, bool backward) {
    TreeWalk walk;
    text_end_edit_run(t);
    if (!alive(t)) return;
    Suppressed suppressed(t);
    switch (r.kind) {
    case EDIT_INSERT:
        if (backward) delete_range(t, r.position, end_of(r.position, r.length));
        else insert_at(t, r.position, r.saved);
        break;
    case EDIT_DELETE_BACK:
    case EDIT_DELETE_FORWARD:
        if (backward) insert_at(t, r.position, r.saved);
        else delete_range(t, r.position, end_of(r.position, r.length));
        break;
    case EDIT_REPLACE: {
        int64_t removed = backward ? static_cast<int64_t>(r.typed.size()) : r.length;
        delete_range(t, r.position, end_of(r.position, removed));
        if (alive(t)) insert_at(t, t.insertion.offset, backward ? r.saved : r.typed);
        break;
    }
    default: break;
    }
    if (alive(t)) text_end_edit_run(t);
}

}  // namespace

void text_execute_undo(TextObject& t, Value record) {
    TreeWalk walk;
    Replay r = unpack(record);
    replay(t, r, true);
    if (!alive(t)) return;
    notify_adjust_scroll(&t);
    if (alive(t)) send_to_object(t.language_object, tsym.set_dirty);
}

void text_redo_undo(TextObject& t, Value record) {
    Replay r = unpack(record);
    replay(t, r, false);
}

void dispose_undo_record(Value record) {
    Value e[RECORD_LENGTH];
    elements_of(record, e);
    dispose_value_handle(e[3]);
    dispose_value_handle(e[4]);
}

}  // namespace tolvar
