// The intercode: a record of 16 triples of small numbers as a 38-character
// code a user can write down and type in again. The fields are packed into
// one number in a fixed mixed radix, multiplied by 20 (a check against
// mistyped codes) and written in base 62, with "+", "=" and "-" in place of
// the look-alike letters I, O and l.
#include "core/errors.h"
#include "core/list_builder.h"
#include "core/registration.h"
#include "core/strings.h"
#include "library/intercode_number.h"
#include "library/modules.h"

namespace tolvar {

namespace {

constexpr int TRIPLES = 16;
constexpr int CODE_LENGTH = 38;
constexpr uint16_t CHECK_FACTOR = 20;
constexpr uint16_t CODE_RADIX = 62;

// A field holds 0 to its radix - 1; a field of radix 1 is always 0.
constexpr uint16_t radix_table[TRIPLES][3] = {
    {901, 5, 1},   {1201, 21, 9}, {901, 26, 9}, {1001, 18, 1}, {301, 9, 1},  {901, 17, 1},
    {601, 16, 9},  {301, 26, 9},  {601, 20, 9}, {201, 21, 1},  {201, 13, 1}, {301, 21, 1},
    {201, 26, 1},  {201, 31, 1},  {201, 21, 1}, {201, 23, 1},
};

char code_digit(uint16_t d) {
    switch (d) {
    case 18: return '+';
    case 24: return '=';
    case 47: return '-';
    }
    if (d < 10) return static_cast<char>('0' + d);
    if (d < 36) return static_cast<char>('A' + d - 10);
    return static_cast<char>('a' + d - 36);
}

// I, O and l read like +, = and -; any other character by its range.
int32_t code_value(uint8_t c) {
    switch (c) {
    case '+': return 18;
    case '-': return 47;
    case '=': return 24;
    }
    int32_t code = static_cast<int8_t>(c);
    if (code <= '9') return code - 48;
    if (code <= 'Z') return code - 55;
    return code - 61;
}

// The i-th element of a list, or error 2 with whole when it has fewer.
Value element(Value list, int index, Value whole) {
    for (int i = 0; i < index; ++i) {
        if (!is_pair(list)) raise_error(ERR_TYPE, whole);
        list = cdr(list);
    }
    if (!is_pair(list)) raise_error(ERR_TYPE, whole);
    return car(list);
}

Value p_intercode_code(Value fields) {
    IntercodeNumber n;
    n.clear();
    Value triple_list = fields;
    for (int i = 0; i < TRIPLES; ++i) {
        Value triple = element(triple_list, 0, fields);
        triple_list = cdr(triple_list);
        for (int j = 0; j < 3; ++j) {
            auto value = static_cast<int16_t>(value_to_long(element(triple, j, fields)));
            // Fields at or above their radix are packed all the same; they
            // can make the number longer than the code, refused below.
            if (!n.multiply_small(radix_table[i][j]) || !n.add_small(static_cast<uint16_t>(value))) {
                raise_error(ERR_TYPE, fields);
            }
        }
    }
    if (n.is_zero()) return shared_empty_string;
    char code[CODE_LENGTH + 1];
    if (!n.multiply_small(CHECK_FACTOR) || !n.to_radix_text(code, sizeof code, CODE_RADIX, code_digit)) {
        raise_error(ERR_TYPE, fields);
    }
    return make_string_from_c(code);
}

Value p_intercode_decode(Value text) {
    if (!is_string(text)) raise_error(ERR_TYPE, text);
    IntercodeNumber n;
    // A text whose number needs more than the digits cannot be a code.
    if (!n.parse_radix(string_chars(text), CODE_RADIX, code_value)) return nil;
    n.divide_small(CHECK_FACTOR);
    if (n.remainder() != 0) return nil;
    int32_t values[TRIPLES][3];
    for (int i = TRIPLES - 1; i >= 0; --i) {
        for (int j = 2; j >= 0; --j) {
            n.divide_small(radix_table[i][j]);
            values[i][j] = n.remainder();
        }
    }
    ListBuilder result;
    for (const auto& triple : values) {
        ListBuilder fields;
        for (int32_t v : triple) fields.add(make_fixnum(v));
        result.add(fields.list());
    }
    return result.list();
}

}  // namespace

void intercode_module_init() {
    register_subr1("intercode-code", p_intercode_code);
    register_subr1("intercode-decode", p_intercode_decode);
}

}  // namespace tolvar
