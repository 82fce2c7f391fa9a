#include "core/buffer_pointer.h"

#include <cstring>

#include "core/errors.h"

namespace tolvar {

BufferPointer::BufferPointer(Value buffer) : buffer_(buffer) {
    if (is_string(buffer)) {
        bound_ = std::strlen(reinterpret_cast<const char*>(cell_data_bytes(buffer)));
        return;
    }
    if (tag_of(buffer) != T_POINTER) raise_error(ERR_TYPE, buffer);
    uint32_t word = cell_data_word(buffer);
    switch (pointer_kind(buffer)) {
    case PK_POINTER:
        address_ = reinterpret_cast<uint8_t*>(word);
        bound_ = UNBOUNDED;
        return;
    case PK_MEMORY_POINTER: {
        Ptr p = reinterpret_cast<Ptr>(word);
        int32_t size = p ? GetPtrSize(p) : 0;
        address_ = p;
        bound_ = size > 0 ? static_cast<uint64_t>(size) : 0;
        return;
    }
    case PK_HANDLE:
    case PK_RESOURCE:
    case PK_RECORD: {
        Handle h = word;
        int32_t size = GetHandleSize(h);
        if (size > 0 && !handle_is_empty(h)) {
            address_ = HLock(h);
            locked_ = h;
            bound_ = static_cast<uint64_t>(size);
        }
        return;
    }
    default: raise_error(ERR_TYPE, buffer);
    }
}

BufferPointer::~BufferPointer() {
    if (locked_) HUnlock(locked_);
}

uint8_t* BufferPointer::bytes() const { return is_string(buffer_) ? cell_data_bytes(buffer_) : address_; }

uint8_t* BufferPointer::through(int64_t end, Value culprit) const {
    if (end < 0 || (bound_ != UNBOUNDED && static_cast<uint64_t>(end) > bound_)) raise_error(ERR_TYPE, culprit);
    return bytes();
}

}  // namespace tolvar
