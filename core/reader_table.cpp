// The character classes, the macro and dispatch tables, and the primitives
// that change them.
#include <array>

#include "core/errors.h"
#include "core/reader.h"
#include "core/registration.h"

namespace tolvar {

static constexpr uint8_t initial_class(uint32_t c) {
    switch (c) {
    case '\\': return CC_ESCAPE;
    case '(': case '[': return CC_OPEN;
    case ')': case ']': return CC_CLOSE;
    case '.': case '|': return CC_DOT;
    case '#': case '&': case '\'': case ':': case '_': return CC_MACRO;
    case '"': return CC_STRING;
    case '+': case '-': case 'E': case 'e': return CC_SIGN;
    case 0x08: return CC_SYMBOL_TOKEN3;
    case 0x0B: return CC_INT8_TOKEN;
    case 0x0C: return CC_INT16_TOKEN;
    case 0x0E: return CC_VARIABLE_TOKEN;
    case '{': return CC_SOURCE_REFERENCE;
    case '}': return CC_CLOSE_BRACE;
    case ';': return CC_COMMENT;
    case 0x0A: case 0x0D: return CC_LINE_END;
    case 0x09: case ' ': return CC_BLANK;
    default: break;
    }
    if (c >= '0' && c <= '9') return CC_DIGIT;
    if (c <= 0x07) return CC_SYMBOL_TOKEN1;
    if (c >= 0x0F && c <= 0x1F) return CC_SYMBOL_TOKEN2;
    return CC_CONSTITUENT;  // 0x21-0x7E, 0x7F and 0x80-0xFF
}

static constexpr std::array<uint8_t, 256> initial_classes = [] {
    std::array<uint8_t, 256> table{};
    for (uint32_t c = 0; c < 256; ++c) table[c] = initial_class(c);
    return table;
}();

static constexpr std::array<Value, 256> empty_entries = [] {
    std::array<Value, 256> table{};
    table.fill(nil);
    return table;
}();

std::array<uint8_t, 256> char_class_table = initial_classes;
std::array<Value, 256> reader_macro_table = empty_entries;
std::array<Value, 256> reader_dispatch_table = empty_entries;

void reset_reader_tables() {
    char_class_table = initial_classes;
    reader_macro_table = empty_entries;
    reader_dispatch_table = empty_entries;
}

static uint8_t character_argument(Value v) {
    if (tag_of(v) != T_INTEGER && tag_of(v) != T_LONG) raise_error(ERR_TYPE, v);
    return static_cast<uint8_t>(value_to_long(v));
}

// Only the classes the reader has a rule for can be given: any other would
// leave the reader without a way past the character.
static Value p_typech(Value character, Value klass) {
    uint8_t c = character_argument(character);
    if (klass != nil) {
        uint8_t k = character_argument(klass);
        if (k >= CHAR_CLASS_COUNT) raise_error(ERR_TYPE, klass);
        char_class_table[c] = k;
    }
    return make_fixnum(char_class_table[c]);
}

static Value p_get_macro_character(Value character) { return reader_macro_table[character_argument(character)]; }

static Value p_set_macro_character(Value character, Value function) {
    reader_macro_table[character_argument(character)] = function;
    return no_value;
}

void register_reader_table_primitives() {
    register_subr_marked2("typech", p_typech);
    register_subr_marked1("get-macro-character", p_get_macro_character);
    register_subr_marked2("set-macro-character", p_set_macro_character);
}

}  // namespace tolvar
