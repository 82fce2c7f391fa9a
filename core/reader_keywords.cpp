// Keywords and their plain symbols. The keyword index of a symbol's record
// caches the last answer given for that record; an index with its top bit
// set (0xFFFF among them) holds none.
#include <cstring>

#include "core/errors.h"
#include "core/reader.h"
#include "core/symbols.h"

namespace tolvar {

static bool is_keyword_name(Value symbol) { return symbol_name(symbol)[0] == ':'; }

static bool cached(Value symbol) { return (symbol_record(symbol)->keyword & 0x8000) == 0; }

static void cache(Value symbol, Value answer) {
    uint32_t index = symbol_index(answer);
    if (index < 0x8000) symbol_record(symbol)->keyword = static_cast<uint16_t>(index);
}

Value symbol_to_keyword(Value symbol) {
    if (is_keyword_name(symbol)) return symbol;
    if (cached(symbol)) return symbol_of_index(symbol_record(symbol)->keyword);
    // Keyword names are built in a 256-byte buffer.
    if (std::strlen(symbol_name(symbol)) > 254) raise_error(ERR_TYPE, symbol);
    Value keyword = make_keyword(symbol_name(symbol));
    cache(symbol, keyword);
    return keyword;
}

Value keyword_to_symbol(Value keyword) {
    if (!is_keyword_name(keyword)) return keyword;
    if (cached(keyword)) return symbol_of_index(symbol_record(keyword)->keyword);
    Value symbol = intern_copy(symbol_name(keyword) + 1, no_value);
    cache(keyword, symbol);
    return symbol;
}

}  // namespace tolvar
