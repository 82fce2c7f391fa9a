// The token reader: blanks and comments, symbols, numbers, strings, lists and
// the close and dot tokens. One character of lookahead, no backtracking.
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/memory.h"
#include "core/number_text.h"
#include "core/reader_syntax.h"
#include "core/strings.h"
#include "core/symbols.h"

namespace tolvar {

const char* TokenText::finish() {
    chars[length] = 0;
    if (overlong) {
        overlong = false;
        raise_error(ERR_TYPE, make_string_from_c(chars));
    }
    return chars;
}

static bool in_raw_token(uint8_t klass) {
    return klass == CC_ESCAPE || klass == CC_DOT || klass == CC_CONSTITUENT || klass == CC_DIGIT ||
           klass == CC_SIGN;
}

void read_raw_token(TokenText& text) {
    uint32_t c = reader_lookahead;
    while (c != END_OF_INPUT) {
        uint8_t klass = char_class(c);
        if (!in_raw_token(klass)) break;
        if (klass == CC_ESCAPE) {
            c = input_char();
            if (c == END_OF_INPUT) break;
        }
        text.add(c);
        c = input_char();
    }
}

Value intern_token(TokenText& text) {
    const char* name = text.finish();
    // The text lies outside the heap, so making room cannot move it.
    ensure_string_space(text.length);
    std::memcpy(heap_top, name, text.length + 1);
    return intern_symbol(reinterpret_cast<const char*>(heap_top), no_value, false);
}

// Classes 7 and 8: a number when the token has only digits, at most one
// decimal mark and signs or exponent letters; a symbol otherwise.
static Value read_number_or_symbol() {
    TokenText text;
    uint32_t digits = 0, marks = 0, others = 0;
    for (uint32_t c = reader_lookahead; c != END_OF_INPUT; c = input_char()) {
        uint8_t klass = char_class(c);
        if (c == static_cast<uint8_t>(decimal_mark)) {
            ++marks;
        } else if (klass == CC_DIGIT) {
            ++digits;
        } else if (klass == CC_CONSTITUENT) {
            ++others;
        } else if (klass == CC_ESCAPE) {
            c = input_char();
            if (c == END_OF_INPUT) break;
            ++others;
        } else if (klass != CC_SIGN) {
            break;
        }
        text.add(c);
    }
    const char* chars = text.finish();
    if (others == 0 && digits > 0 && marks <= 1) {
        Value n = marks == 0 ? text_to_integer(chars) : nil;
        if (n == nil) n = text_to_number(chars);
        if (n != nil) return n;
    }
    return intern_token(text);
}

// The text of a string literal: kept on the native stack while it is short.
class LiteralText {
public:
    void add(char c) {
        if (length_ < sizeof small_) {
            small_[length_] = c;
        } else {
            if (length_ == sizeof small_) large_.assign(small_, sizeof small_);
            large_.push_back(c);
        }
        ++length_;
    }
    uint32_t length() const { return length_; }
    const char* chars() const { return length_ <= sizeof small_ ? small_ : large_.data(); }

private:
    char small_[1024];
    std::string large_;
    uint32_t length_ = 0;
};

// Class 5: up to the next class-5 character. LF is dropped; an escape takes
// the next character as it is. One more character is taken after the close.
static Value read_string() {
    LiteralText text;
    bool too_long = false;
    uint32_t c = input_char();
    while (c != END_OF_INPUT) {
        uint8_t klass = char_class(c);
        if (klass == CC_STRING) {
            input_char();
            break;
        }
        if (klass == CC_ESCAPE) {
            c = input_char();
            if (c == END_OF_INPUT) break;
        } else if (c == '\n') {
            c = input_char();
            continue;
        }
        if (text.length() < MAX_STRING_LENGTH) text.add(static_cast<char>(c));
        else too_long = true;
        c = input_char();
    }
    if (too_long) raise_error(ERR_TYPE, nil);
    if (text.length() == 0) return shared_empty_string;
    return make_string_from_bytes(text.chars(), text.length());
}

static Value read_symbol() {
    TokenText text;
    read_raw_token(text);
    return intern_token(text);
}

// Passes blanks, line ends and comments; false at the end of input.
static bool skip_blanks() {
    for (;;) {
        uint32_t c = reader_lookahead;
        if (c == END_OF_INPUT) return false;
        uint8_t klass = char_class(c);
        if (klass < CC_COMMENT) return true;
        if (klass == CC_COMMENT) {
            do c = input_char();
            while (c != END_OF_INPUT && char_class(c) != CC_LINE_END);
        } else if (klass > CC_BLANK) {
            raise_error(ERR_TYPE, nil);  // a class no rule exists for
        }
        if (input_char() == END_OF_INPUT) return false;
    }
}

// The token that starts at the lookahead, which is no blank.
static Value token_here() {
    uint8_t klass = char_class(reader_lookahead);
    switch (klass) {
    case CC_ESCAPE: case CC_CONSTITUENT: return read_symbol();
    case CC_OPEN: return read_list(false, TOKEN_CLOSE);
    case CC_CLOSE: case CC_CLOSE_LIKE:
        // The character after the close is read by the next step.
        reader_lookahead = ' ';
        return TOKEN_CLOSE;
    case CC_DOT: input_char(); return TOKEN_DOT;
    case CC_MACRO: return read_macro_character();
    case CC_STRING: return read_string();
    case CC_DIGIT: case CC_SIGN: return read_number_or_symbol();
    case CC_SYMBOL_TOKEN1: case CC_SYMBOL_TOKEN2: case CC_SYMBOL_TOKEN3:
    case CC_INT8_TOKEN: case CC_INT16_TOKEN: case CC_VARIABLE_TOKEN:
        return read_binary_token(klass);
    case CC_SOURCE_REFERENCE: return read_source_reference();
    case CC_CLOSE_BRACE:
        reader_lookahead = ' ';
        return TOKEN_CLOSE_BRACE;
    default:  // class 16
        raise_error(ERR_TYPE, nil);
    }
}

Value read_token() { return skip_blanks() ? token_here() : TOKEN_END; }

static Value next_token_not_skipped() {
    Value token;
    do token = read_token();
    while (token == TOKEN_SKIPPED);
    return token;
}

Value read_required_datum() {
    Value datum = next_token_not_skipped();
    if (is_token_code(datum)) raise_error(ERR_READER, nil);
    return datum;
}

// A list element. A datum made without taking a character (a macro function
// that reads nothing) would leave the list on the same character for ever:
// the character is then taken.
static Value next_element() {
    for (;;) {
        if (!skip_blanks()) return TOKEN_END;
        uint32_t before = characters_taken;
        Value token = token_here();
        if (token == TOKEN_SKIPPED) continue;
        if (characters_taken == before && !is_token_code(token)) input_char();
        return token;
    }
}

Value read_list(bool end_allowed, Value closing) {
    input_char();
    Value token = next_element();
    if (token == TOKEN_END && end_allowed) return nil;
    if (token == closing) return nil;
    if (is_token_code(token)) raise_error(ERR_READER, nil);
    Value head = cons(token, nil);
    Value last = head;
    for (;;) {
        token = next_element();
        if (token == closing || (token == TOKEN_END && end_allowed)) return head;
        if (token == TOKEN_DOT) {
            set_cdr_raw(last, read_required_datum());
            token = next_token_not_skipped();
            if (token == closing || (token == TOKEN_END && end_allowed)) return head;
            raise_error(ERR_READER, nil);
        }
        if (is_token_code(token)) raise_error(ERR_READER, nil);
        Value pair = cons(token, nil);
        set_cdr_raw(last, pair);
        last = pair;
    }
}

Value read_top_level() {
    input_char();
    Value token = read_token();
    if (token == TOKEN_END || token == TOKEN_SKIPPED || !is_token_code(token)) return token;
    raise_error(ERR_READER, nil);
}

TextInput::TextInput(const uint8_t* data, int32_t length)
    : source_{0, length, const_cast<uint8_t*>(data)}, saved_lookahead_(reader_lookahead) {
    input_function = handle_getc;
    input_state = reinterpret_cast<uint32_t>(&source_);
    input_object = nil;
    frame_.link();
}

}  // namespace tolvar
