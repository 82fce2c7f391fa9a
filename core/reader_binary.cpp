// The compact binary tokens of compiled code: symbols of the symbol index,
// small integers and logical variables. The bytes after a token's first are
// taken as they are, never classified.
#include "core/errors.h"
#include "core/memory.h"
#include "core/reader_syntax.h"
#include "core/symbols.h"

namespace tolvar {

static uint32_t token_byte() {
    uint32_t b = input_char();
    if (b == END_OF_INPUT) raise_error(ERR_READER, nil);
    return b & 0xFF;
}

static uint32_t token_index() {
    uint32_t hi = token_byte();
    return hi * 256 + token_byte();
}

// The symbol index exists only while compiled code is being loaded; an
// index it does not hold is refused.
static Value indexed_symbol(int32_t index) {
    if (!symbol_index_table || index < 0 || index >= symbol_index_count) raise_error(ERR_TYPE, make_fixnum(index));
    return symbol_index_table[index];
}

Value read_binary_token(uint8_t klass) {
    int32_t first = static_cast<int32_t>(reader_lookahead & 0xFF);
    Value value;
    switch (klass) {
    case CC_SYMBOL_TOKEN1: value = indexed_symbol(first); break;
    case CC_SYMBOL_TOKEN2: {
        int32_t b = static_cast<int32_t>(token_byte());
        value = indexed_symbol((first - 15) * 256 + 8 + b);
        break;
    }
    case CC_SYMBOL_TOKEN3: value = indexed_symbol(static_cast<int32_t>(token_index())); break;
    case CC_INT8_TOKEN: value = make_fixnum(static_cast<int8_t>(token_byte())); break;
    case CC_INT16_TOKEN: value = make_fixnum(static_cast<int16_t>(token_index())); break;
    default: value = make_logical_variable(indexed_symbol(static_cast<int32_t>(token_index()))); break;
    }
    input_char();
    return value;
}

}  // namespace tolvar
