// The reader: characters of the current input channel to values. One text
// syntax, driven by a class for every character code, a table of macro
// characters and a table of # dispatch characters, mixed freely with the
// compact binary tokens of compiled code.
#pragma once

#include <array>
#include <cstdint>

#include "core/frames.h"
#include "core/streams.h"
#include "core/value.h"

namespace tolvar {

// Character classes.
enum CharClass : uint8_t {
    CC_ESCAPE = 0,        // \ : the next character is taken literally
    CC_OPEN = 1,          // ( [
    CC_CLOSE = 2,         // ) ]
    CC_DOT = 3,           // . | : dot token, a constituent inside a symbol
    CC_MACRO = 4,         // # & ' : _
    CC_STRING = 5,        // "
    CC_CONSTITUENT = 6,   // symbol constituent
    CC_DIGIT = 7,         // 0-9
    CC_SIGN = 8,          // + - E e : number or symbol
    CC_SYMBOL_TOKEN1 = 9, // binary symbol token of 1 byte
    CC_SYMBOL_TOKEN2 = 10,
    CC_SYMBOL_TOKEN3 = 11,
    CC_INT8_TOKEN = 12,
    CC_INT16_TOKEN = 13,
    CC_VARIABLE_TOKEN = 14,
    CC_CLOSE_LIKE = 15,   // acts as a close token
    CC_ILLEGAL = 16,
    CC_SOURCE_REFERENCE = 17,  // {
    CC_CLOSE_BRACE = 18,  // }
    CC_COMMENT = 19,      // ; to the end of the line
    CC_LINE_END = 20,     // LF CR
    CC_BLANK = 21,        // TAB space
};
constexpr uint32_t CHAR_CLASS_COUNT = 22;

extern std::array<uint8_t, 256> char_class_table;
inline uint8_t char_class(uint32_t c) { return char_class_table[c & 0xFF]; }

// The functions of the macro characters and of the characters after #; nil
// where there is none. Roots of the collector.
extern std::array<Value, 256> reader_macro_table;
extern std::array<Value, 256> reader_dispatch_table;

// Token codes: raw words that no value read can equal.
constexpr Value TOKEN_CLOSE = 2;
constexpr Value TOKEN_DOT = 3;
constexpr Value TOKEN_END = 15;
constexpr Value TOKEN_SKIPPED = 16;
constexpr Value TOKEN_CLOSE_BRACE = 18;
constexpr bool is_token_code(Value v) {
    return v == TOKEN_CLOSE || v == TOKEN_DOT || v == TOKEN_END || v == TOKEN_SKIPPED || v == TOKEN_CLOSE_BRACE;
}

// The next datum or token code; reader_lookahead holds the first character
// to examine.
Value read_token();
// List elements up to the closing code (TOKEN_CLOSE or TOKEN_CLOSE_BRACE);
// with end_allowed the end of input also ends the list. Takes a character
// first (the opening one).
Value read_list(bool end_allowed, Value closing);

// The next datum for a top level, as `read` takes it: one character is taken
// first. Answers TOKEN_END at the end of input and TOKEN_SKIPPED for a datum
// skipped by a feature test; a close token, a dot or a close brace raises
// error 25.
Value read_top_level();

Value symbol_to_keyword(Value symbol);
Value keyword_to_symbol(Value keyword);
// A logical variable {0, name}: the reader's `_name` and genvarlog.
Value make_logical_variable(Value name);

// The character classes as at start, and empty macro and dispatch tables.
void reset_reader_tables();
// The primitives that change the tables, registered by the reader module.
void register_reader_table_primitives();

// Reads from bytes in memory for the length of a scope, through handle-getc
// with no stream object; the input channel and the lookahead are restored
// after. The bytes must not move while it reads them.
class TextInput {
public:
    TextInput(const uint8_t* data, int32_t length);
    ~TextInput() { reader_lookahead = saved_lookahead_; }
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;
    int32_t position() const { return source_.position; }
    bool at_end() const { return source_.position >= source_.length; }

private:
    ReaderFrame frame_;
    BufferStruct source_;
    uint32_t saved_lookahead_;
};

}  // namespace tolvar
