// The primitives of the symbol module.
#include <string>

#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/modules.h"
#include "core/registration.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/value_text.h"

namespace tolvar {

static Value check_symbol(Value v) {
    if (!is_symbol(v)) raise_error(ERR_TYPE, v);
    return v;
}

static Value p_symbol_value(Value s) {
    check_symbol(s);
    if (!symbol_bound(s)) raise_error(ERR_UNBOUND, s);
    return symbol_value(s);
}

static Value p_set(Value s, Value v) {
    set_symbol_value(check_symbol(s), v);
    return v;
}

static bool bound(Value v) {
    if (is_symbol(v)) return symbol_bound(v);
    if (tag_of(v) == T_VARIABLE) return *lexical_slot_address(v, frame_chain_head) != no_value;
    raise_error(ERR_TYPE, v);
}

static Value p_bound(Value v) { return truth(bound(v)); }
static Value p_unbound(Value v) { return truth(!bound(v)); }

static Value p_find_symbol(Value v) {
    std::string name = string_chars(value_to_string(v));
    return find_symbol(name.c_str());
}

static Value p_set_symbols_table(Value h) {
    if (h == nil) load_symbol_index(0);
    else if (tag_of(h) == T_POINTER) load_symbol_index(cell_data_word(h));
    else raise_error(ERR_TYPE, h);
    return no_value;
}

void symbols_module_init() {
    register_subr1("symbol->value", p_symbol_value);
    register_subr2("set", p_set);
    register_subr1("bound?", p_bound);
    register_subr1("unbound?", p_unbound);
    register_subr1("find-symbol", p_find_symbol);
    register_subr1("set-symbols-table", p_set_symbols_table);
}

}  // namespace tolvar
