// The language's 32-bit value word, its tags and the cells it refers to.
//
// A Value is bits 29-24 tag, bits 23-0 payload; bits 31 and 30 are always 0
// in a value (in word 0 of a cell they are the collector's mark and the
// permanent flag). The payload is an immediate number, the byte offset of a
// Cell from cell_base, or the byte offset of a SymbolRecord from the start of
// symbol_table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tolvar {

using Value = uint32_t;

static_assert(sizeof(void*) == 4, "cells hold native addresses in 32-bit words");

// Value tags and the header tags kept in word 0 of boxes (one 64-entry space).
enum Tag : uint32_t {
    T_ADDRESS = 0,
    T_ULONG = 1,
    T_INTEGER = 2,
    T_REAL = 3,
    T_VARIABLE = 4,
    T_NO_VALUE = 5,
    T_VECTOR = 6,
    T_STRING = 7,
    T_SYMBOL = 8,
    T_SYNTAX = 9,
    T_INSTANCE = 10,
    T_FUNCTION = 11,
    T_PRIMITIVE = 12,
    T_SPECIAL = 13,
    T_PREDICATE = 14,
    T_CLASS = 15,
    T_HASH_TABLE = 16,
    T_LEXICAL = 17,
    T_GAMMA = 18,
    T_LONG = 19,
    T_POINTER = 20,
    T_CLOSED = 21,
    T_LINK = 22,
    H_ARRAY = 23,
    H_RAW_WORD = 24,
    H_HASH_TABLE = 26,
    T_MOLECULE = 27,
    H_VECTOR = 28,
    H_REAL = 29,
    H_STRING = 30,
    T_END = 31,
    // 32-54: the special-form keywords, except the three value/header tags below.
    T_FORM_FIRST = 32,
    T_SYNTAX_GAMMA = 35,
    T_CLOSED_SYNTAX = 51,
    H_POINTER = 53,
    T_FORM_LAST = 54,
    H_SLOT_BLOCK = 55,
    H_CLASS = 56,
    H_INSTANCE = 57,
    T_SLOT_BLOCK = 58,
    T_RAW_BLOCK = 59,
    H_RAW_BLOCK = 60,
    T_SLOT_DESCRIPTOR = 61,
    T_ARRAY = 62,
    T_LIST = 63,
};

constexpr uint32_t TAG_SHIFT = 24;
constexpr uint32_t PAYLOAD_MASK = 0x00FFFFFF;
constexpr uint32_t MARK_BIT = 0x80000000;
constexpr uint32_t PERMANENT_BIT = 0x40000000;
constexpr uint32_t WORD0_FLAGS = MARK_BIT | PERMANENT_BIT;

// At run time the word is made opaque to the optimiser, so that a value
// naming a cell is kept whole in a register or on the stack, where the
// collector's conservative scan finds it, and never as a bare offset.
constexpr Value make_value(uint32_t tag, uint32_t payload) {
    Value v = (tag << TAG_SHIFT) | (payload & PAYLOAD_MASK);
    if (!std::is_constant_evaluated()) asm("" : "+r"(v));
    return v;
}
constexpr uint32_t tag_of(Value v) { return (v >> TAG_SHIFT) & 0x3F; }
constexpr uint32_t payload_of(Value v) { return v & PAYLOAD_MASK; }

// Fixed words.
constexpr Value nil = 0x3F000000;
constexpr Value no_value = 0x05000000;
constexpr Value end_marker = 0x1F000000;
constexpr Value no_current_object = 0x0F000000;

constexpr bool is_nil(Value v) { return v == nil; }
// Primitives count both nil and no value as false; the evaluator's
// conditionals treat only nil as false.
constexpr bool is_true_value(Value v) { return v != nil && v != no_value; }

// Integers hold -8,388,607 .. 8,388,606; the two ends a 24-bit payload could
// also hold are boxed as longs.
constexpr int32_t FIXNUM_MIN = -8388607;
constexpr int32_t FIXNUM_MAX = 8388606;
constexpr bool fits_fixnum(int32_t n) { return n >= FIXNUM_MIN && n <= FIXNUM_MAX; }
constexpr Value make_fixnum(int32_t n) { return make_value(T_INTEGER, static_cast<uint32_t>(n)); }
constexpr int32_t fixnum_payload(Value v) { return static_cast<int32_t>(v << 8) >> 8; }
constexpr bool is_fixnum(Value v) { return tag_of(v) == T_INTEGER; }

// Tag 63 with a payload other than 0, as one unsigned comparison of the
// word without the two bits above the tag.
constexpr bool is_pair(Value v) { return (v & ~WORD0_FLAGS) - (nil + 1) < PAYLOAD_MASK; }
constexpr bool is_symbol(Value v) { return tag_of(v) == T_SYMBOL; }
constexpr bool is_string(Value v) { return tag_of(v) == T_STRING; }

// A cell of the cell zone: a pair {car, cdr}, or a box {header, data}.
struct Cell {
    uint32_t word0;
    uint32_t word1;
};
static_assert(sizeof(Cell) == 8);

extern uint8_t* cell_base;  // address of cell 0 (never allocated)

[[gnu::always_inline]] inline Cell* cell_at(uint32_t offset) { return reinterpret_cast<Cell*>(cell_base + offset); }
[[gnu::always_inline]] inline Cell* cell_of(Value v) { return cell_at(payload_of(v)); }
inline uint32_t cell_offset(const Cell* c) { return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(c) - cell_base); }

// Word 0 read as a value, with the mark and permanent bits masked off.
[[gnu::always_inline]] inline Value car(Value pair) { return cell_of(pair)->word0 & ~WORD0_FLAGS; }
[[gnu::always_inline]] inline Value cdr(Value pair) { return cell_of(pair)->word1; }
// The first element and the rest of a form; a form that lacks the part
// gives nil (the reserved cell behind nil is never read).
inline Value form_first(Value v) { return is_pair(v) ? car(v) : nil; }
inline Value form_rest(Value v) { return is_pair(v) ? cdr(v) : nil; }
inline void set_car_raw(Value pair, Value v) { Cell* c = cell_of(pair); c->word0 = (c->word0 & PERMANENT_BIT) | v; }
inline void set_cdr_raw(Value pair, Value v) { cell_of(pair)->word1 = v; }

// The header tag of a box (bits 24-29 of word 0) and its header data.
inline uint32_t header_tag(Value boxed) { return tag_of(cell_of(boxed)->word0); }
inline uint32_t header_data(Value boxed) { return payload_of(cell_of(boxed)->word0); }

constexpr uint32_t RAW_WORD_HEADER = H_RAW_WORD << TAG_SHIFT;  // 0x18000000
constexpr uint32_t POINTER_HEADER = H_POINTER << TAG_SHIFT;    // 0x35000000

// Accessors of word 1; callers have checked the tag.
inline uint8_t* cell_data_bytes(Value v) { return reinterpret_cast<uint8_t*>(cell_of(v)->word1); }
inline uint32_t cell_data_word(Value v) { return cell_of(v)->word1; }
inline int32_t cell_data_int(Value v) { return static_cast<int32_t>(cell_of(v)->word1); }
template <typename T> inline T* cell_data_pointer(Value v) { return reinterpret_cast<T*>(cell_of(v)->word1); }

// Pointer values (tag 20): a box {0x35000000 | kind, native address}.
enum PointerKind : uint32_t {
    PK_POINTER = 0,
    PK_MEMORY_POINTER = 1,
    PK_HANDLE = 2,
    PK_RESOURCE = 3,
    PK_CPP_OBJECT = 4,
    PK_FRAME_POINTER = 5,
    PK_FILE = 6,
    PK_TEXT = 7,
    PK_PORT = 8,
    PK_OFFSCREEN = 9,
    PK_PICTURE = 10,
    PK_REGION = 11,
    PK_DATABASE = 12,
    PK_RECORD = 13,
    PK_PROCESS = 14,
    PK_DRAG_INFO = 15,
    PK_COUNT = 16,
};

const char* pointer_kind_name(uint32_t kind);
inline uint32_t pointer_kind(Value p) { return header_data(p); }

Value make_plain_pointer(void* address);
Value make_pointer_value(void* address, uint32_t kind);
// Changes the kind in the value's own box, so every reference to the value
// sees it.
inline void set_pointer_kind(Value p, uint32_t kind) {
    Cell* c = cell_of(p);
    c->word0 = (c->word0 & WORD0_FLAGS) | POINTER_HEADER | (kind & PAYLOAD_MASK);
}

// Conversions between values and native numbers. Failures raise error 2
// with the offending value.
int32_t value_to_long(Value v);
uint32_t value_to_ulong(Value v);
Value long_to_value(int32_t n);
inline Value int_to_value(int32_t n) { return long_to_value(n); }
Value ulong_to_value(uint32_t n);
inline Value ushort_to_value(uint16_t n) { return make_fixnum(n); }
inline Value short_to_value(int16_t n) { return make_fixnum(n); }
Value double_to_integer(double d);
uint16_t value_to_ushort(Value v);

// Four-character codes: the four characters in memory order ("TEXT" has 'T'
// in the lowest byte).
uint32_t value_to_ostype(Value string);
// The same for a primitive's argument: error 2 for a value that is no string.
uint32_t ostype_argument(Value string);
Value ostype_to_value(uint32_t code);

// Counted strings: a length byte and at most 255 characters, in one of two
// static buffers; each conversion overwrites its buffer.
uint8_t* string_to_pascal(Value string);
uint8_t* c_string_to_pascal(const char* text);

constexpr uint16_t swap16(uint16_t n) { return static_cast<uint16_t>((n >> 8) | (n << 8)); }
constexpr uint32_t swap32(uint32_t n) {
    return (n >> 24) | ((n >> 8) & 0x0000FF00u) | ((n << 8) & 0x00FF0000u) | (n << 24);
}
inline uint16_t read_be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t read_be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint16_t read_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t read_le32(const uint8_t* p) { return read_le16(p) | (uint32_t(read_le16(p + 2)) << 16); }
inline void write_le16(uint8_t* p, uint16_t n) { p[0] = uint8_t(n); p[1] = uint8_t(n >> 8); }
inline void write_le32(uint8_t* p, uint32_t n) { write_le16(p, uint16_t(n)); write_le16(p + 2, uint16_t(n >> 16)); }
inline void write_be16(uint8_t* p, uint16_t n) { p[0] = uint8_t(n >> 8); p[1] = uint8_t(n); }
inline void write_be32(uint8_t* p, uint32_t n) {
    p[0] = uint8_t(n >> 24); p[1] = uint8_t(n >> 16); p[2] = uint8_t(n >> 8); p[3] = uint8_t(n);
}

// Argument vectors are runs of values closed by end_marker.
int32_t sum_integer_arguments(const Value* args);
uint8_t* pointer_plus_offsets(const Value* args);

}  // namespace tolvar
