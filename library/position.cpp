// position: the index of the first element of a list or a vector that
// matches the item (through the key and the test, from start), or of the
// first character of a string equal to the item's low 8 bits.
#include <cstring>

#include "core/memory.h"
#include "core/registration.h"
#include "core/strings.h"
#include "core/vectors.h"
#include "library/lists.h"
#include "library/modules.h"

namespace tolvar {

static Value vector_position(Value item, Value v, Value key, Value test, Value start) {
    // The body is found again from the value after every call of the key or
    // the test.
    for (uint32_t i = start == nil ? 0 : value_to_ulong(start); i < vector_length(v); ++i) {
        if (list_item_matches(item, vector_element(v, i), key, test)) return long_to_value(static_cast<int32_t>(i));
    }
    return nil;
}

static Value string_position(Value item, Value s, Value start) {
    uint32_t from = start == nil ? 0 : value_to_ulong(start);
    uint32_t n = string_length(s);
    if (from >= n) return nil;
    const void* found = std::memchr(string_chars(s) + from, static_cast<uint8_t>(item), n - from);
    if (!found) return nil;
    return long_to_value(static_cast<int32_t>(static_cast<const char*>(found) - string_chars(s)));
}

static Value p_position(Value item, Value sequence, Value key, Value test, Value start) {
    switch (tag_of(sequence)) {
    case T_LIST: return list_position(item, sequence, key, test, start);
    case T_STRING: return string_position(item, sequence, start);
    case T_VECTOR: return vector_position(item, sequence, key, test, start);
    default: return nil;
    }
}

void position_module_init() { register_subr5("position", p_position); }

}  // namespace tolvar
