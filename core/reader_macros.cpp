// The macro characters (# & ' : and the macro table), the initial dispatch
// functions (#\ #( #{), logical variables, feature tests and source
// references.
#include "core/errors.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/reader_syntax.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "core/vectors.h"

namespace tolvar {

static Value sym_quote = nil;
static Value sym_langage = nil;
static Value sym_features = nil;
static Value sym_and = nil;
static Value sym_or = nil;
static Value sym_not = nil;
static Value sym_load_file = nil;

Value make_logical_variable(Value name) { return make_value(T_VARIABLE, payload_of(cons(make_fixnum(0), name))); }

Value call_reader_function(Value function) {
    if (tag_of(function) == T_PRIMITIVE) {
        uint32_t descriptor = primitive_descriptor(function);
        if ((descriptor & (DESC_COUNT_MASK | DESC_VARIADIC)) == 0) {
            return reinterpret_cast<Subr0>(primitive_function(function))();
        }
    }
    return apply_value(function);
}

// Feature expressions: a symbol is true when it is an element of the
// feature list; (and ...), (or ...) and (not x) combine tests.
static bool feature_true(Value expression, Value features) {
    if (is_symbol(expression)) {
        for (Value l = features; is_pair(l); l = cdr(l)) {
            if (car(l) == expression) return true;
        }
        return false;
    }
    if (!is_pair(expression)) return false;
    Value head = car(expression);
    Value arguments = cdr(expression);
    if (head == sym_and) {
        for (; is_pair(arguments); arguments = cdr(arguments)) {
            if (!feature_true(car(arguments), features)) return false;
        }
        return true;
    }
    if (head == sym_or) {
        for (; is_pair(arguments); arguments = cdr(arguments)) {
            if (feature_true(car(arguments), features)) return true;
        }
        return false;
    }
    if (head == sym_not) return !(is_pair(arguments) && feature_true(car(arguments), features));
    raise_error(ERR_TYPE, head);
}

// &expression datum: the datum when the expression holds, otherwise the
// datum is dropped and TOKEN_SKIPPED answered. A close or the end that
// comes in the datum's place is answered as it is.
static Value read_feature_conditional() {
    input_char();
    Value expression = read_required_datum();
    bool holds = feature_true(expression, symbol_value(sym_features));
    Value datum = read_token();
    if (holds || is_token_code(datum)) return datum;
    return TOKEN_SKIPPED;
}

Value read_macro_character() {
    uint32_t c = reader_lookahead;
    switch (c) {
    case '#': {
        uint32_t d = input_char();
        if (d == END_OF_INPUT) raise_error(ERR_READER, nil);
        Value function = reader_dispatch_table[d];
        if (function == nil) raise_error(ERR_NOT_A_FUNCTION, make_fixnum(static_cast<int32_t>(d)));
        return call_reader_function(function);
    }
    case '&': return read_feature_conditional();
    case '\'': {
        input_char();
        Value datum = read_required_datum();
        return cons(sym_quote, cons(datum, nil));
    }
    case ':': {
        input_char();
        TokenText text;
        read_raw_token(text);
        return make_keyword(text.finish());
    }
    default: {
        Value function = reader_macro_table[c & 0xFF];
        if (function == nil) raise_error(ERR_NOT_A_FUNCTION, make_fixnum(static_cast<int32_t>(c)));
        return call_reader_function(function);
    }
    }
}

// _name: a logical variable.
static Value read_logical_variable() {
    input_char();
    TokenText text;
    read_raw_token(text);
    return make_logical_variable(intern_token(text));
}

// #\c: the code of c, or of a character name when a name follows.
struct CharacterName {
    const char* name;
    uint8_t code;
    Value symbol;
};
static CharacterName character_names[] = {
    {"enter", 3, nil},          {"info", 5, nil},          {"backspace", 8, nil},
    {"tab", 9, nil},            {"linefeed", 10, nil},     {"vtab", 11, nil},
    {"return", 13, nil},        {"escape", 27, nil},       {"left-arrow", 28, nil},
    {"right-arrow", 29, nil},   {"up-arrow", 30, nil},     {"down-arrow", 31, nil},
    {"space", 32, nil},         {"question-mark", 47, nil}, {"semi-colon", 59, nil},
    {"left-parenthesis", 40, nil}, {"right-parenthesis", 41, nil}, {"left-bracket", 91, nil},
    {"right-bracket", 93, nil}, {"ellipsis", 201, nil},    {"check-mark", 42, nil},
    {"triangle", 43, nil},      {"angle", 176, nil},
};

static Value read_character_constant() {
    uint32_t c = input_char();
    if (c == END_OF_INPUT) raise_error(ERR_READER, nil);
    uint32_t next = input_char();
    uint8_t klass = next == END_OF_INPUT ? uint8_t{CC_BLANK} : char_class(next);
    if (klass != CC_CONSTITUENT && klass != CC_SIGN) return make_fixnum(static_cast<int32_t>(c));
    TokenText text;
    text.add(c);
    read_raw_token(text);
    Value name = intern_token(text);
    for (const CharacterName& n : character_names) {
        if (n.symbol == name) return make_fixnum(n.code);
    }
    raise_error(ERR_TYPE, name);
}

// #(...): a vector of the elements.
static Value read_vector() { return list_to_vector(read_list(false, TOKEN_CLOSE)); }

// #{key text key text ...}: the text of the language in Langage, or the
// first text.
static Value read_text_by_language() {
    Value contents = read_list(false, TOKEN_CLOSE_BRACE);
    if (contents == nil) raise_error(ERR_TYPE, nil);
    Value key = symbol_value(sym_langage);
    Value found = contents;
    for (Value l = contents; is_pair(l); l = is_pair(cdr(l)) ? cdr(cdr(l)) : nil) {
        if (car(l) == key) {
            found = l;
            break;
        }
    }
    Value rest = cdr(found);
    return is_pair(rest) ? car(rest) : nil;
}

// {key ...}: (key file start . end), the offsets of the text between the
// braces. Only a source that reads from memory knows its offsets.
Value read_source_reference() {
    Value file = symbol_value(sym_load_file);
    if (file == nil || file == no_value || input_function != handle_getc) raise_error(ERR_TYPE, nil);
    int32_t start = reinterpret_cast<const BufferStruct*>(input_state)->position;
    Value contents = read_list(false, TOKEN_CLOSE_BRACE);
    int32_t end = reinterpret_cast<const BufferStruct*>(input_state)->position - 1;
    Value key = nil;
    if (is_pair(contents)) {
        key = car(contents);
        if (is_pair(key)) key = is_pair(cdr(key)) ? car(cdr(key)) : nil;
    }
    return cons(key, cons(file, cons(long_to_value(start), long_to_value(end))));
}

void define_reader_macros() {
    sym_quote = define_global("quote", no_value);
    sym_langage = define_global("Langage", no_value);
    sym_features = define_global("Features", no_value);
    sym_and = define_global("and", no_value);
    sym_or = define_global("or", no_value);
    sym_not = define_global("not", no_value);
    sym_load_file = define_global("Load-File", no_value);
    for (CharacterName& n : character_names) n.symbol = define_global(n.name, no_value);
    reader_macro_table['_'] = make_primitive_cell(reinterpret_cast<NativeFunction>(read_logical_variable), 0, T_PRIMITIVE);
    reader_dispatch_table['\\'] = make_primitive_cell(reinterpret_cast<NativeFunction>(read_character_constant), 0, T_PRIMITIVE);
    reader_dispatch_table['('] = make_primitive_cell(reinterpret_cast<NativeFunction>(read_vector), 0, T_PRIMITIVE);
    reader_dispatch_table['{'] = make_primitive_cell(reinterpret_cast<NativeFunction>(read_text_by_language), 0, T_PRIMITIVE);
}

}  // namespace tolvar
