#include "core/value_text.h"

#include <array>
#include <cstring>

#include "core/number_text.h"
#include "core/reals.h"
#include "core/rooted_value.h"
#include "core/string_output.h"
#include "core/strings.h"
#include "core/symbols.h"

namespace tolvar {

using TextWriter = char* (*)(Value);
using StringMaker = Value (*)(Value);

constexpr uint32_t INTEGER_ROOM = 15;
constexpr uint32_t REAL_ROOM = 30;

static char* copy_to_top(Value unrooted) {
    RootedValue string(unrooted);
    uint32_t n = string_length(string);
    ensure_string_space(n);
    std::memcpy(heap_top, string_chars(string), n);  // read after the room is made
    heap_top[n] = 0;
    return heap_top_text();
}

// The text a writer puts at the heap top, with room made for it first.
template <typename Write> static char* written_at_top(uint32_t room, Write write) {
    ensure_string_space(room);
    write(heap_top_text());
    return heap_top_text();
}

static char* fixnum_text(Value v) {
    return written_at_top(INTEGER_ROOM, [v](char* out) { integer_to_text(fixnum_payload(v), out); });
}
static char* long_text(Value v) {
    return written_at_top(INTEGER_ROOM, [v](char* out) { integer_to_text(cell_data_int(v), out); });
}
static char* unsigned_text(Value v) {
    return written_at_top(INTEGER_ROOM, [v](char* out) { unsigned_to_text(cell_data_word(v), out); });
}
static char* real_text(Value v) {
    return written_at_top(REAL_ROOM, [v](char* out) { real_to_text(real_value(v), out); });
}

static char* symbol_text(Value v) { return copy_to_top(symbol_record(v)->name); }
static char* printed_text(Value v) { return copy_to_top(printed_value_to_string(v)); }

static Value fixnum_string(Value v) { return make_string_from_zone(fixnum_text(v)); }
static Value real_string(Value v) { return make_string_from_zone(real_text(v)); }
static Value same_string(Value v) { return v; }
static Value symbol_string(Value v) { return symbol_record(v)->name; }

// Both tables are indexed by the value's tag.
static constexpr std::array<TextWriter, 64> value_text_table = [] {
    std::array<TextWriter, 64> t{};
    t.fill(printed_text);
    t[T_ADDRESS] = t[T_INTEGER] = fixnum_text;
    t[T_ULONG] = unsigned_text;
    t[T_LONG] = long_text;
    t[T_REAL] = real_text;
    t[T_STRING] = copy_to_top;
    t[T_SYMBOL] = symbol_text;
    return t;
}();

static constexpr std::array<StringMaker, 64> value_string_table = [] {
    std::array<StringMaker, 64> t{};
    t.fill(printed_value_to_string);
    t[T_ADDRESS] = t[T_INTEGER] = fixnum_string;
    t[T_REAL] = real_string;
    t[T_STRING] = same_string;
    t[T_SYMBOL] = symbol_string;
    return t;
}();

char* value_to_text(Value v) { return value_text_table[tag_of(v)](v); }
Value value_to_string(Value v) { return value_string_table[tag_of(v)](v); }

}  // namespace tolvar
