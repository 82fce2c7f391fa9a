// The memory primitives: handles, fixed blocks and typed access to native
// memory, including big-endian access.
#include <cstring>

#include "core/errors.h"
#include "core/handles.h"
#include "core/modules.h"
#include "core/registration.h"

namespace tolvar {

static Handle value_handle(Value v) {
    if (tag_of(v) != T_POINTER) raise_error(ERR_TYPE, v);
    return cell_data_word(v);
}

static uint8_t* value_address(Value v) {
    if (tag_of(v) != T_POINTER) raise_error(ERR_TYPE, v);
    return cell_data_bytes(v);
}

static Value p_new_handle(Value size) {
    return make_pointer_value(reinterpret_cast<void*>(NewHandle(value_to_ulong(size))), PK_HANDLE);
}

static Value p_copy_handle(Value h) {
    return make_pointer_value(reinterpret_cast<void*>(HandToHand(value_handle(h))), PK_HANDLE);
}

static Value p_dispose_handle(Value h) {
    value_handle(h);
    dispose_value_handle(h);
    return no_value;
}

static Value p_get_handle_size(Value h) { return long_to_value(GetHandleSize(value_handle(h))); }

static Value p_set_handle_size(Value h, Value size) {
    SetHandleSize(value_handle(h), value_to_ulong(size));
    return no_value;
}

static Value p_hlock(Value h) { return make_plain_pointer(HLock(value_handle(h))); }

static Value p_hunlock(Value h) {
    HUnlock(value_handle(h));
    return no_value;
}

static Value p_hpurge(Value h) {
    HPurge(value_handle(h));
    return no_value;
}

static Value p_hnopurge(Value h) {
    HNoPurge(value_handle(h));
    return no_value;
}

static Value p_hgetstate(Value) { raise_error(ERR_NOT_AVAILABLE, nil); }
static Value p_hsetstate(Value, Value) { raise_error(ERR_NOT_AVAILABLE, nil); }

static Value p_new_ptr(Value size) { return make_pointer_value(NewPtr(value_to_ulong(size)), PK_MEMORY_POINTER); }

static Value p_dispose_ptr(Value p) {
    value_address(p);
    dispose_value_ptr(p);
    return no_value;
}

static Value p_add_ptr(Value* args) { return make_plain_pointer(pointer_plus_offsets(args)); }

// Types: 1 byte, 2 u16, 3 i16, 4 32-bit, in native order; negative types
// are the big-endian forms of 2, 3 and 4.
static Value p_mref(Value type, Value* args) {
    uint8_t* at = pointer_plus_offsets(args);
    uint16_t u16;
    uint32_t u32;
    switch (tag_of(type) == T_INTEGER ? fixnum_payload(type) : 0) {
    case 1: return make_fixnum(*at);
    case 2: std::memcpy(&u16, at, 2); return make_fixnum(u16);
    case 3: std::memcpy(&u16, at, 2); return make_fixnum(static_cast<int16_t>(u16));
    case 4: std::memcpy(&u32, at, 4); return long_to_value(static_cast<int32_t>(u32));
    case -2: return make_fixnum(read_be16(at));
    case -3: return make_fixnum(static_cast<int16_t>(read_be16(at)));
    case -4: return long_to_value(static_cast<int32_t>(read_be32(at)));
    default: raise_error(ERR_TYPE, type);
    }
}

static Value p_mset(Value type, Value value, Value* args) {
    int32_t kind = tag_of(type) == T_INTEGER ? fixnum_payload(type) : 0;
    bool needs_integer = kind == 1 || kind == 2 || kind == -2;
    if (needs_integer && tag_of(value) != T_INTEGER) raise_error(ERR_TYPE, type);
    if (kind != 1 && kind != 2 && kind != 4 && kind != -2 && kind != -4) raise_error(ERR_TYPE, type);
    uint8_t* at = pointer_plus_offsets(args);
    if (kind == 1) {
        *at = static_cast<uint8_t>(fixnum_payload(value));
    } else if (kind == 2) {
        uint16_t u16 = static_cast<uint16_t>(fixnum_payload(value));
        std::memcpy(at, &u16, 2);
    } else if (kind == -2) {
        write_be16(at, static_cast<uint16_t>(fixnum_payload(value)));
    } else {
        uint32_t u32 = static_cast<uint32_t>(value_to_long(value));
        if (kind == 4) std::memcpy(at, &u32, 4);
        else write_be32(at, u32);
    }
    return value;
}

static Value p_equal_block(Value a, Value b, Value count) {
    uint32_t n = value_to_ulong(count);
    return truth(n == 0 || std::memcmp(value_address(a), value_address(b), n) == 0);
}

static Value p_block_move(Value from, Value to, Value count) {
    BlockMove(value_address(from), value_address(to), value_to_ulong(count));
    return no_value;
}

static Value p_compact_memory(Value size) { return ulong_to_value(PurgeMem(value_to_ulong(size))); }
static Value p_space_available(Value size) { return truth(value_to_ulong(size) < FreeMem()); }
static Value p_null_ptr() { return make_plain_pointer(nullptr); }
static Value p_null_ptr_p(Value p) { return truth(value_address(p) == nullptr); }
static Value p_ptr_equal(Value a, Value b) { return truth(value_address(a) == value_address(b)); }
static Value p_number_to_pointer(Value n) {
    return make_plain_pointer(reinterpret_cast<void*>(static_cast<uintptr_t>(value_to_long(n))));
}
static Value p_pointer_to_number(Value p) {
    return long_to_value(static_cast<int32_t>(reinterpret_cast<uintptr_t>(value_address(p))));
}

void memory_module_init() {
    register_subr1("new-handle", p_new_handle);
    register_subr1("copy-handle", p_copy_handle);
    register_subr1("dispose-handle", p_dispose_handle);
    register_subr1("get-handle-size", p_get_handle_size);
    register_subr2("set-handle-size", p_set_handle_size);
    register_subr2("reallocate-handle", p_set_handle_size);
    register_subr1("hlock", p_hlock);
    register_subr1("hunlock", p_hunlock);
    register_subr1("hpurge", p_hpurge);
    register_subr1("hnopurge", p_hnopurge);
    register_subr1("hgetstate", p_hgetstate);
    register_subr2("hsetstate", p_hsetstate);
    register_subr1("new-ptr", p_new_ptr);
    register_subr1("dispose-ptr", p_dispose_ptr);
    register_subr_rest0("add-ptr", p_add_ptr);
    register_subr_rest1("mref", p_mref);
    register_subr_rest2("mset", p_mset);
    register_subr3("equal-block?", p_equal_block);
    register_subr3("block-move", p_block_move);
    register_subr1("compact-memory", p_compact_memory);
    register_subr1("space-available?", p_space_available);
    register_subr0("null-ptr", p_null_ptr);
    register_subr1("null-ptr?", p_null_ptr_p);
    register_subr2("ptr-equal?", p_ptr_equal);
    register_subr1("number->pointer", p_number_to_pointer);
    register_subr1("pointer->number", p_pointer_to_number);
}

}  // namespace tolvar
