// What the reader's files share: the token text, the handlers of the
// character classes and the calls of reader functions.
#pragma once

#include <cstdint>

#include "core/reader.h"

namespace tolvar {

// The text of a symbol or number token, built in a native buffer so that
// nothing a character source does (it may run language code) can move it.
// Characters past the 255th are counted, not kept.
struct TokenText {
    static constexpr uint32_t LIMIT = 255;
    char chars[LIMIT + 1];
    uint32_t length = 0;
    bool overlong = false;

    void add(uint32_t c) {
        if (length < LIMIT) chars[length++] = static_cast<char>(c);
        else overlong = true;
    }
    // Terminates the text; an overlong token raises error 2 with the kept
    // text, once the whole token has been taken.
    const char* finish();
};

// Collects characters while their class is 0, 3, 6, 7 or 8, an escape
// taking the next character whatever it is; the first other character
// stays in the lookahead.
void read_raw_token(TokenText& text);
// Interns the token's text as a symbol with no value.
Value intern_token(TokenText& text);

// The next datum where one is required: skipped data are passed over and a
// token code raises error 25.
Value read_required_datum();

// Handlers of the classes that have more to them than a token.
Value read_macro_character();
Value read_binary_token(uint8_t klass);
Value read_source_reference();

// A reader function (macro or dispatch entry) applied to no arguments.
Value call_reader_function(Value function);

void define_reader_macros();

}  // namespace tolvar
