#include "text/undo_records.h"

#include <cstring>

#include "core/errors.h"
#include "core/memory.h"
#include "core/rooted_value.h"

namespace tolvar {

namespace {

// A new handle with the bytes; error 9 when it cannot be had.
Handle handle_of(const uint8_t* bytes, int32_t count) {
    Handle h = NewHandle(static_cast<uint32_t>(count));
    if (!h) raise_error(ERR_MEMORY, nil);
    if (count > 0) {
        HandleLock lock(h);
        std::memcpy(lock.bytes(), bytes, static_cast<uint32_t>(count));
    }
    return h;
}

}  // namespace

PendingUndo text_build_undo(const TextObject& t) {
    PendingUndo r = t.undo;
    const uint8_t* text = t.text();
    int32_t i = t.insertion.offset, g = t.gap_size, g0 = t.gap_at_run_start;
    r.kind = t.edit_kind;
    switch (t.edit_kind) {
    case EDIT_INSERT:
        r.length = g0 - g;
        r.position = i - r.length;
        r.saved_text = handle_of(text + r.position, r.length);
        r.typed_text = 0;
        break;
    case EDIT_DELETE_BACK:
        r.length = g - g0;
        r.position = i;
        r.saved_text = handle_of(text + i, r.length);
        r.typed_text = 0;
        break;
    case EDIT_DELETE_FORWARD:
        r.length = g - g0;
        r.position = i;
        r.saved_text = handle_of(text + i + g0, r.length);
        r.typed_text = 0;
        break;
    case EDIT_REPLACE:
        r.typed_text = handle_of(text + i - (g0 - g), g0 - g);
        break;
    default:
        r = PendingUndo{};
        break;
    }
    return r;
}

Value text_make_undo_record(const PendingUndo& record) {
    RootedValue list(nil);
    auto push = [&](Value item) {
        RootedValue kept(item);
        list = cons(kept, list);
    };
    push(make_pointer_value(reinterpret_cast<void*>(record.typed_text), PK_HANDLE));
    push(make_pointer_value(reinterpret_cast<void*>(record.saved_text), PK_HANDLE));
    push(long_to_value(record.length));
    push(long_to_value(record.position));
    push(make_fixnum(record.kind));
    return list;
}

}  // namespace tolvar
