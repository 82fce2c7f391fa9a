// The print tables by tag, numbers, names, lists, vectors and arrays.
//
// Printing may run language code (the event poll of output_char, an
// instance's print-self), which may move heap bodies: a body's address is
// taken again from its value for every character and every element.
#include "core/printer.h"

#include <array>
#include <cstring>

#include "core/errors.h"
#include "core/format_arguments.h"
#include "core/number_text.h"
#include "core/reader.h"
#include "core/reals.h"
#include "core/streams.h"
#include "core/symbols.h"
#include "core/vectors.h"

namespace tolvar {

uint32_t escape_mode = ESCAPE_NONE;

void print_c_string(const char* text) {
    while (*text) output_char(static_cast<uint8_t>(*text++));
}

void print_formatted(const char* format, ...) {
    char buffer[128];
    FORMAT_ARGUMENTS_INTO(buffer, format);
    print_c_string(buffer);
}

static bool needs_escape(uint8_t c) {
    uint8_t klass = char_class(c);
    if (klass == CC_STRING || klass == CC_ESCAPE) return true;
    return escape_mode == ESCAPE_SYMBOL && klass != CC_CONSTITUENT && klass != CC_DIGIT && klass != CC_SIGN &&
           klass != CC_DOT && c != ':';
}

static const uint8_t* name_chars(Value v) {
    Value string = is_symbol(v) ? symbol_record(v)->name : v;
    return cell_data_bytes(string);
}

void print_name(Value v) {
    for (uint32_t i = 0;; ++i) {
        uint8_t c = name_chars(v)[i];
        if (c == 0) return;
        if (escape_mode != ESCAPE_NONE && needs_escape(c)) output_char('\\');
        output_char(c);
    }
}

using PrintFunction = void (*)(Value);

[[noreturn]] static void refuse(Value v) { raise_error(ERR_TYPE, v); }

static void print_number(Value v) {
    char text[40];
    switch (tag_of(v)) {
    case T_ULONG: unsigned_to_text(cell_data_word(v), text); break;
    case T_LONG: integer_to_text(cell_data_int(v), text); break;
    case T_REAL: real_to_text(real_value(v), text); break;
    default: integer_to_text(fixnum_payload(v), text); break;  // integers and addresses
    }
    print_c_string(text);
}

template <const char* Text>
static void print_fixed(Value) { print_c_string(Text); }

static constexpr char no_value_text[] = "<no-value>";
static constexpr char special_text[] = "#<special>";
static constexpr char hash_table_text[] = "<hash-table>";
static constexpr char lexical_text[] = "#<lexical lambda>";
static constexpr char gamma_text[] = "#<function gamma>";
static constexpr char closed_text[] = "#<closed gamma>";
static constexpr char closed_syntax_text[] = "#<closed syntax>";
static constexpr char keyword_text[] = "#<keyword>";

static void print_invalid_node(Value v) { print_formatted("<invalid node %lx>", static_cast<unsigned long>(v)); }

static void print_string_human(Value v) { print_name(v); }
static void print_symbol_human(Value v) { print_name(v); }

static void print_string_quoted(Value v) {
    output_char('"');
    {
        EscapeScope scope(ESCAPE_STRING);
        print_name(v);
    }
    output_char('"');
}

static void print_symbol_escaped(Value v) {
    EscapeScope scope(ESCAPE_SYMBOL);
    print_name(v);
}

static void print_variable_human(Value v) {
    output_char('_');
    print_value(cdr(v), PRINT_HUMAN);
}

static void print_variable_data(Value v) {
    output_char('_');
    print_value(cdr(v), PRINT_DATA);
}

// Lists: elements separated by one blank, a dotted tail after " . ".
static void print_list(Value v, PrintForm form) {
    output_char('(');
    if (v != nil) {
        for (;;) {
            print_value(car(v), form);
            v = cdr(v);
            if (!is_pair(v)) break;
            output_char(' ');
        }
        if (v != nil) {
            print_c_string(" . ");
            print_value(v, form);
        }
    }
    output_char(')');
}

static void print_list_human(Value v) { print_list(v, PRINT_HUMAN); }
static void print_list_data(Value v) { print_list(v, PRINT_DATA); }
static void print_list_display(Value v) { print_list(v, PRINT_DISPLAY); }

static void print_vector(Value v, PrintForm form) {
    output_char('#');
    output_char('(');
    for (uint32_t i = 0; i < vector_length(v); ++i) {
        if (i) output_char(' ');
        print_value(vector_element(v, i), form);
    }
    output_char(')');
}

static void print_vector_human(Value v) { print_vector(v, PRINT_HUMAN); }
static void print_vector_display(Value v) { print_vector(v, PRINT_DISPLAY); }

// Array bodies: a 16-bit element count n, a 16-bit rank r, r dimensions,
// then the n elements, the first dimension varying fastest. The outer list
// runs over the last dimension.
static void print_array_level(Value a, int level, uint32_t first, PrintForm form) {
    uint32_t stride = 1;
    for (int k = 0; k < level; ++k) stride *= body_u16(a, 4 + 2 * k);
    output_char('(');
    uint32_t dimension = body_u16(a, 4 + 2 * level);
    for (uint32_t j = 0; j < dimension; ++j) {
        uint32_t index = first + j * stride;
        if (index >= body_u16(a, 0)) break;
        if (j) output_char(' ');
        if (level == 0) print_value(array_element(a, index), form);
        else print_array_level(a, level - 1, index, form);
    }
    output_char(')');
}

static void print_array(Value a, PrintForm form) {
    print_c_string("##");
    int16_t rank = static_cast<int16_t>(body_u16(a, 2));
    if (rank <= 0) {
        print_c_string("()");
        return;
    }
    print_array_level(a, rank - 1, 0, form);
}

static void print_array_human(Value v) { print_array(v, PRINT_HUMAN); }
static void print_array_display(Value v) { print_array(v, PRINT_DISPLAY); }

struct PrintTables {
    std::array<PrintFunction, 64> human, data, display;
};

static constexpr PrintTables make_print_tables() {
    PrintTables t{};
    for (int i = 0; i < 64; ++i) {
        t.human[i] = print_fixed<keyword_text>;
        t.data[i] = refuse;
        t.display[i] = print_fixed<keyword_text>;
    }
    auto same = [&](uint32_t tag, PrintFunction f) { t.human[tag] = t.display[tag] = f; };
    auto all = [&](uint32_t tag, PrintFunction f) { t.human[tag] = t.data[tag] = t.display[tag] = f; };
    t.human[T_ADDRESS] = print_number;
    t.display[T_ADDRESS] = print_invalid_node;
    all(T_ULONG, print_number);
    all(T_INTEGER, print_number);
    all(T_REAL, print_number);
    all(T_LONG, print_number);
    t.human[T_VARIABLE] = print_variable_human;
    t.data[T_VARIABLE] = t.display[T_VARIABLE] = print_variable_data;
    same(T_NO_VALUE, print_fixed<no_value_text>);
    t.human[T_VECTOR] = print_vector_human;
    t.display[T_VECTOR] = print_vector_display;
    t.human[T_STRING] = print_string_human;
    t.data[T_STRING] = t.display[T_STRING] = print_string_quoted;
    t.human[T_SYMBOL] = print_symbol_human;
    t.data[T_SYMBOL] = t.display[T_SYMBOL] = print_symbol_escaped;
    same(T_SYNTAX, print_function);
    same(T_FUNCTION, print_function);
    same(T_INSTANCE, print_instance_value);
    same(T_PRIMITIVE, print_primitive);
    same(T_SPECIAL, print_fixed<special_text>);
    same(T_PREDICATE, print_predicate);
    same(T_CLASS, print_class_value);
    same(T_HASH_TABLE, print_fixed<hash_table_text>);
    same(T_LEXICAL, print_fixed<lexical_text>);
    same(T_GAMMA, print_fixed<gamma_text>);
    same(T_POINTER, print_pointer);
    same(T_CLOSED, print_fixed<closed_text>);
    same(T_CLOSED_SYNTAX, print_fixed<closed_syntax_text>);
    t.human[T_ARRAY] = print_array_human;
    t.display[T_ARRAY] = print_array_display;
    t.human[T_LIST] = print_list_human;
    t.data[T_LIST] = print_list_data;
    t.display[T_LIST] = print_list_display;
    return t;
}

static constexpr PrintTables print_tables = make_print_tables();

void print_value(Value v, PrintForm form) {
    uint32_t tag = tag_of(v);
    switch (form) {
    case PRINT_DATA: print_tables.data[tag](v); return;
    case PRINT_DISPLAY: print_tables.display[tag](v); return;
    default: print_tables.human[tag](v); return;
    }
}

}  // namespace tolvar
