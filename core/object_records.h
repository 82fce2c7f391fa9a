// The records of the object system, as they lie in heap bodies: classes,
// instances, class tables and slot blocks. Bodies start at even addresses
// only, so the records are packed and words are read unaligned. A record
// pointer is valid until the next allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/value.h"

namespace tolvar {

struct __attribute__((packed)) ClassRecord {
    Value klass;          // the class itself
    Value native_link;    // nil for a class
    Value overrides;      // override list when the class is the receiver
    Value name;           // name symbol
    Value table;          // class table (raw block)
    uint32_t factory;     // native factory of instances, 0 when none
    Value superclasses;   // parents, in link order
    Value subclasses;     // classes naming this one as parent, in creation order
    Value genealogy;      // the class, then each parent's genealogy in turn
    int16_t table_size;
    uint16_t instance_size;  // bytes of an instance block, header included
    uint8_t inited;
    uint8_t united;
};
static_assert(sizeof(ClassRecord) == 42);

// An instance block: the three header words of every object, the size of
// this very block (the class may be laid out again later), then the slot
// storage.
struct __attribute__((packed)) InstanceHeader {
    Value klass;
    Value native_link;
    Value overrides;
    Value own_size;  // fixnum: bytes of this block
};
constexpr uint32_t INSTANCE_STORAGE_START = sizeof(InstanceHeader);

struct __attribute__((packed)) SlotBlock {
    Value name;
    Value class_value;  // the slot's value when the receiver is the class
    Value default_value;
    Value initform;
    Value initialize;
    Value linker;
    Value type;
    Value reader;
    Value writer;
    Value chooser;
    Value owner;
    Value info;
    uint8_t storage_kind;  // 0 full, 1 boolean bit, 2 signed byte, 3 signed 16-bit, 4 not laid out
    uint8_t allocate;
    uint8_t link;
    uint8_t list;
    uint8_t editable;
    uint8_t invalidate;
};
static_assert(sizeof(SlotBlock) == 54);
constexpr uint32_t SLOT_BLOCK_VALUES = 12;

enum StorageKind : uint8_t { STORE_FULL = 0, STORE_BOOLEAN = 1, STORE_BYTE = 2, STORE_WORD = 3, STORE_NONE = 4 };

// The unbound entry of class tables.
constexpr Value unbound = end_marker;

inline ClassRecord* class_record(Value klass) { return reinterpret_cast<ClassRecord*>(cell_data_bytes(klass)); }
inline InstanceHeader* instance_header(Value object) {
    return reinterpret_cast<InstanceHeader*>(cell_data_bytes(object));
}
inline SlotBlock* slot_block(Value block) { return reinterpret_cast<SlotBlock*>(cell_data_bytes(block)); }

inline bool is_class(Value v) { return tag_of(v) == T_CLASS && payload_of(v) != 0; }
inline bool is_instance(Value v) { return tag_of(v) == T_INSTANCE; }
inline bool is_object(Value v) { return is_class(v) || is_instance(v); }
inline bool is_slot_descriptor(Value v) { return tag_of(v) == T_SLOT_DESCRIPTOR; }

// The class word of a class or an instance (a class's is itself).
inline Value class_of(Value object) {
    Value c;
    std::memcpy(&c, cell_data_bytes(object), 4);
    return c;
}

inline Value load_value(const uint8_t* at) {
    Value v;
    std::memcpy(&v, at, 4);
    return v;
}

// The override list of a class or an instance: the third word of either
// record.
static_assert(offsetof(ClassRecord, overrides) == offsetof(InstanceHeader, overrides));
inline Value object_overrides(Value object) {
    return load_value(cell_data_bytes(object) + offsetof(InstanceHeader, overrides));
}
inline void store_value(uint8_t* at, Value v) { std::memcpy(at, &v, 4); }

// Class tables: a raw block of a u16 length and then one value per index.
inline Value table_entry(Value table, uint32_t index) { return load_value(cell_data_bytes(table) + 2 + 4 * index); }
inline void set_table_entry(Value table, uint32_t index, Value v) { store_value(cell_data_bytes(table) + 2 + 4 * index, v); }

// A SlotDescriptor cell: {layout, slot block}.
inline Value descriptor_layout(Value d) { return car(d); }
inline Value descriptor_block(Value d) { return cdr(d); }
inline uint32_t layout_offset(Value layout) { return static_cast<uint16_t>(payload_of(layout) >> 8); }
inline uint8_t layout_mask(Value layout) { return static_cast<uint8_t>(payload_of(layout)); }

}  // namespace tolvar
