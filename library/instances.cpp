// The layout of instance storage, making instances, and reading and writing
// a slot's storage. Full values come first, then 16-bit words, then bytes,
// then booleans packed eight to a byte from bit 7 down.
#include <cstring>

#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/object_records.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "library/slots.h"

namespace tolvar {

static uint8_t storage_kind_of(Value block) {
    Value type = slot_block(block)->type;
    if (type == sym_boolean) return STORE_BOOLEAN;
    if (type == sym_byte) return STORE_BYTE;
    if (type == sym_word) return STORE_WORD;
    return STORE_FULL;
}

static Value make_layout(uint32_t offset, uint8_t mask) {
    return make_fixnum(static_cast<int32_t>((offset << 8) | mask));
}

void layout_instance_slots(Value klass) {
    uint32_t size = INSTANCE_STORAGE_START;
    static const uint8_t passes[4] = {STORE_FULL, STORE_WORD, STORE_BYTE, STORE_BOOLEAN};
    for (uint8_t pass : passes) {
        // The slot visited just before, and whether it was laid out in this pass.
        Value previous = nil;
        bool previous_laid_out = false;
        for (int32_t i = class_record(klass)->table_size - 1; i >= 0; --i) {
            Value d = table_entry(class_record(klass)->table, static_cast<uint32_t>(i));
            if (!is_slot_descriptor(d)) continue;
            Value block = descriptor_block(d);
            if (!slot_block(block)->allocate) continue;
            uint8_t kind = storage_kind_of(block);
            bool laid_out = false;
            if (kind == pass) {
                slot_block(block)->storage_kind = kind;
                laid_out = true;
                switch (kind) {
                case STORE_FULL: set_car_raw(d, make_layout(size, 0)); size += 4; break;
                case STORE_WORD: set_car_raw(d, make_layout(size, 0)); size += 2; break;
                case STORE_BYTE: set_car_raw(d, make_layout(size, 0)); size += 1; break;
                default:
                    if (previous != nil && previous_laid_out && layout_mask(descriptor_layout(previous)) > 1) {
                        Value p = descriptor_layout(previous);
                        set_car_raw(d, make_layout(layout_offset(p), static_cast<uint8_t>(layout_mask(p) >> 1)));
                    } else {
                        set_car_raw(d, make_layout(size, 0x80));
                        size += 1;
                    }
                    break;
                }
            }
            previous = d;
            previous_laid_out = laid_out;
        }
    }
    if (size > 0xFFFE) raise_error(ERR_TYPE, klass);
    class_record(klass)->instance_size = static_cast<uint16_t>(size);
    class_record(klass)->inited = 1;
}

// The storage place of a slot in an instance, or null when the slot is not
// laid out or lies outside this instance's own block.
static uint8_t* slot_place(Value instance, Value descriptor, uint32_t width) {
    Value layout = descriptor_layout(descriptor);
    if (tag_of(layout) != T_INTEGER) return nullptr;
    uint32_t offset = layout_offset(layout);
    uint32_t own_size = static_cast<uint32_t>(fixnum_payload(instance_header(instance)->own_size));
    if (offset < INSTANCE_STORAGE_START || offset + width > own_size) return nullptr;
    return cell_data_bytes(instance) + offset;
}

static uint32_t kind_width(uint8_t kind) {
    switch (kind) {
    case STORE_FULL: return 4;
    case STORE_WORD: return 2;
    default: return 1;
    }
}

Value get_native_slot(Value object, Value descriptor) {
    SlotBlock* b = slot_block(descriptor_block(descriptor));
    if (is_class(object)) return b->class_value;
    uint8_t kind = b->storage_kind;
    if (kind == STORE_NONE) return no_value;
    uint8_t* at = slot_place(object, descriptor, kind_width(kind));
    if (!at) return no_value;
    switch (kind) {
    case STORE_FULL: return load_value(at);
    case STORE_BOOLEAN: return truth((*at & layout_mask(descriptor_layout(descriptor))) != 0);
    case STORE_BYTE: return make_fixnum(static_cast<int8_t>(*at));
    case STORE_WORD: {
        int16_t w;
        std::memcpy(&w, at, 2);
        return make_fixnum(w);
    }
    default: return no_value;
    }
}

void set_native_slot(Value object, Value descriptor, Value value) {
    if (is_class(object)) {
        privatize_slot_descriptor(object, descriptor);
        slot_block(descriptor_block(descriptor))->class_value = value;
        return;
    }
    uint8_t kind = slot_block(descriptor_block(descriptor))->storage_kind;
    if (kind == STORE_NONE) return;
    uint8_t* at = slot_place(object, descriptor, kind_width(kind));
    if (!at) return;
    uint8_t mask = layout_mask(descriptor_layout(descriptor));
    switch (kind) {
    case STORE_FULL: store_value(at, value); break;
    case STORE_BOOLEAN: *at = is_true_value(value) ? (*at | mask) : (*at & ~mask); break;
    case STORE_BYTE: *at = static_cast<uint8_t>(value); break;
    case STORE_WORD: {
        uint16_t w = static_cast<uint16_t>(value);
        std::memcpy(at, &w, 2);
        break;
    }
    default: break;
    }
}

Value instantiate_class(Value klass) {
    if (!class_record(klass)->inited) layout_instance_slots(klass);
    uint32_t size = class_record(klass)->instance_size;
    ensure_heap_space(size);
    std::memset(heap_top, 0, size);
    InstanceHeader* h = reinterpret_cast<InstanceHeader*>(heap_top);
    h->klass = klass;
    h->native_link = nil;
    h->overrides = nil;
    h->own_size = make_fixnum(static_cast<int32_t>(size));
    Value instance = alloc_indirect(size, T_INSTANCE, H_INSTANCE);
    for (int32_t i = class_record(klass)->table_size - 1; i >= 0; --i) {
        Value d = table_entry(class_record(klass)->table, static_cast<uint32_t>(i));
        if (!is_slot_descriptor(d) || !slot_block(descriptor_block(d))->allocate) continue;
        set_native_slot(instance, d, slot_block(descriptor_block(d))->default_value);
    }
    return instance;
}

Value self_slot_descriptor(Value name) { return object_slot_by_index(class_of(self), name); }

Value self_slot(Value name) {
    if (!is_symbol(name) || !is_object(self)) raise_error(ERR_TYPE, name);
    Value d = object_slot_by_index(class_of(self), name);
    if (!is_slot_descriptor(d)) raise_error(ERR_TYPE, name);
    return d;
}

Value slot_initial_value(Value name) {
    Value d = self_slot_descriptor(name);
    if (!is_slot_descriptor(d)) return no_value;
    Value initform = slot_block(descriptor_block(d))->initform;
    if (initform != no_value) return eval(initform);
    return slot_block(descriptor_block(d))->default_value;
}

Value call_find_link(Value reference, Value name) { return apply_value(symbol_value(sym_find_link), reference, name); }

Value read_slot_value(Value d) {
    Value reader = eval(slot_block(descriptor_block(d))->reader);
    if (reader == nil) return symbol_value(slot_block(descriptor_block(d))->name);
    return apply_value(reader);
}

Value read_slot_reference(Value d) {
    Value reader = eval(slot_block(descriptor_block(d))->reader);
    if (reader != nil) return apply_value(reader);
    if (slot_block(descriptor_block(d))->link) {
        Value v = get_native_slot(self, d);
        return tag_of(v) == T_LINK ? car(v) : v;
    }
    return symbol_value(slot_block(descriptor_block(d))->name);
}

Value write_slot_value(Value d, Value value) {
    Value writer = eval(slot_block(descriptor_block(d))->writer);
    if (writer == nil) {
        if (slot_block(descriptor_block(d))->link) set_native_slot(self, d, value);
        else set_symbol_value(slot_block(descriptor_block(d))->name, value);
    } else {
        apply_value(writer, value);
    }
    if (slot_block(descriptor_block(d))->invalidate) apply_value(sym_invalidate);
    return value;
}

}  // namespace tolvar
