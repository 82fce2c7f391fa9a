// Selector indexes, class tables and the definitions that reach
// subclasses. A selector only one class defines takes no table entry: its
// definition is the symbol's global value and the class its owner.
#include <cstring>

#include "core/errors.h"
#include "core/object_records.h"
#include "core/symbols.h"
#include "library/classes.h"

namespace tolvar {

// The next free index. One numbering serves all classes, so a selector has the same position in
// every class table.
uint16_t selector_counter = 0;

// Does nothing for a symbol that already has an index. The limit keeps indexes at 0x7FFE or below,
// so selector_index can read them as signed 16-bit numbers without getting a negative one.
void assign_selector_index(Value symbol) {
    SymbolRecord* r = symbol_record(symbol);
    if (r->selector != NO_INDEX) return;
    if (selector_counter >= 0x7FFF) raise_error(ERR_TYPE, symbol);
    r->selector = selector_counter++;
}

static int32_t selector_index(Value selector) {
    uint16_t i = symbol_record(selector)->selector;
    return i == NO_INDEX ? -1 : static_cast<int16_t>(i);
}

// Answers unbound both for a selector without an index and for one past the end of this class's
// table; a lookup never grows the table.
Value object_slot_by_index(Value klass, Value selector) {
    int32_t i = selector_index(selector);
    if (i < 0 || i >= class_record(klass)->table_size) return unbound;
    return table_entry(class_record(klass)->table, static_cast<uint32_t>(i));
}

// Makes room for index with 24 entries to spare: index 230 in a table of 200 gives 255 entries. A
// table that already reaches index is left alone.
void grow_class_table(Value klass, uint32_t index) {
    int32_t size = class_record(klass)->table_size;
    if (static_cast<int32_t>(index) < size) return;
    uint32_t entries = index + 25;
    // The table's size is held in 16 bits: past that a definition is refused.
    if (4 * entries + 2 > 0xFFFF) {
        // The largest table has 16383 entries, so index 16370 gets that size instead of 16395, and
        // index 16383 raises the error.
        entries = (0xFFFF - 2) / 4;
        if (index >= entries) raise_error(ERR_TYPE, make_fixnum(static_cast<int32_t>(index)));
    }
    Value table = make_class_table(entries);
    // Entries begin 2 bytes into the block. Only the old ones are copied; the rest keep the
    // unbound that make_class_table wrote.
    std::memcpy(cell_data_bytes(table) + 2, cell_data_bytes(class_record(klass)->table) + 2, 4u * static_cast<uint32_t>(size));
    class_record(klass)->table = table;
    class_record(klass)->table_size = static_cast<int16_t>(entries);
}

// The order matters: the index must exist before the table can be grown to it, and the table is
// fetched again after growing because grow_class_table may have replaced it.
void set_object_slot_by_index(Value klass, Value selector, Value value) {
    assign_selector_index(selector);
    uint32_t i = static_cast<uint32_t>(selector_index(selector));
    grow_class_table(klass, i);
    set_table_entry(class_record(klass)->table, i, value);
}

// Methods and slot descriptors share one table; this and class_slot_descriptor each answer unbound
// for the other kind.
Value class_method_entry(Value klass, Value selector) {
    Value e = object_slot_by_index(klass, selector);
    return is_slot_descriptor(e) ? unbound : e;
}

Value class_slot_descriptor(Value klass, Value selector) {
    Value e = object_slot_by_index(klass, selector);
    return is_slot_descriptor(e) ? e : unbound;
}

// Must run before define_in_class, which does not move an earlier owner's definition itself. If A
// alone defines a method and B then defines it too, A's method goes into the tables here, and B's
// follows through define_in_class.
void ensure_selector_index(Value receiver, Value selector, bool method) {
    SymbolRecord* r = symbol_record(selector);
    if (is_object(receiver)) {
        // A first method definition can live in the symbol itself, so it uses up no index.
        bool shortcut = method && r->owner == OWNER_NONE && r->value == no_value;
        if (!shortcut) assign_selector_index(selector);
    }
    r = symbol_record(selector);
    Value receiver_class = is_object(receiver) ? class_of(receiver) : receiver;
    if (owner_is_class(r->owner) && (!method || r->owner != receiver_class)) {
        // A second definer: the owner's definition moves into the tables.
        Value owner = r->owner;
        Value definition = r->value;
        assign_selector_index(selector);
        r = symbol_record(selector);
        // Set before define_in_class, which would otherwise still see the class as owner and write
        // the symbol's value again instead of the table. The value is cleared only once the tables
        // hold the definition.
        r->owner = OWNER_SEVERAL;
        define_in_class(owner, selector, definition);
        symbol_record(selector)->value = no_value;
    }
}

// Fill: every class on the way whose method entry is unbound takes the
// value; a bound one stops the walk with its subtree.
static void fill_down(Value klass, Value selector, Value value) {
    for (Value s = class_record(klass)->subclasses; is_pair(s); s = cdr(s)) {
        Value sub = car(s);
        if (class_method_entry(sub, selector) != unbound) continue;
        set_object_slot_by_index(sub, selector, value);
        fill_down(sub, selector, value);
    }
}

// Replace: every class still holding the old value takes the new one.
static void replace_down(Value klass, Value selector, Value old, Value value) {
    for (Value s = class_record(klass)->subclasses; is_pair(s); s = cdr(s)) {
        Value sub = car(s);
        // Compared by identity, so a subclass with a method of its own stops the walk, and
        // everything below it keeps what it has.
        if (object_slot_by_index(sub, selector) != old) continue;
        set_object_slot_by_index(sub, selector, value);
        replace_down(sub, selector, old, value);
    }
}

// Three cases: the sole owner redefines in the symbol, an unused symbol takes its first owner, and
// anything else goes into the class table and on to the subclasses.
void define_in_class(Value klass, Value selector, Value value) {
    SymbolRecord* r = symbol_record(selector);
    if (r->owner == klass) {
        r->value = value;
        return;
    }
    if (r->owner == OWNER_NONE && r->value == no_value) {
        r->value = value;
        r->owner = klass;
        return;
    }
    // Read before the write, since it decides between filling unbound subclasses and replacing the
    // inherited value.
    Value old = class_method_entry(klass, selector);
    set_object_slot_by_index(klass, selector, value);
    if (old == unbound) fill_down(klass, selector, value);
    else replace_down(klass, selector, old, value);
}

Value define_class_method(Value klass, const char* name, NativeFunction function, uint32_t arity) {
    Value symbol = define_global(name, no_value);
    Value method = make_primitive_cell(function, arity, T_PRIMITIVE);
    ensure_selector_index(klass, symbol, true);
    define_in_class(klass, symbol, method);
    return method;
}

// Erases the function's type, so arity is the only record of how many arguments it takes; each
// register_method below must pair its Subr type with the same number.
template <typename F>
static Value method(Value klass, const char* name, F f, uint32_t arity) {
    return define_class_method(klass, name, reinterpret_cast<NativeFunction>(f), arity);
}

Value register_method0(Value c, const char* n, Subr0 f) { return method(c, n, f, 0); }
Value register_method1(Value c, const char* n, Subr1 f) { return method(c, n, f, 1); }
Value register_method2(Value c, const char* n, Subr2 f) { return method(c, n, f, 2); }
Value register_method3(Value c, const char* n, Subr3 f) { return method(c, n, f, 3); }
Value register_method4(Value c, const char* n, Subr4 f) { return method(c, n, f, 4); }
Value register_method5(Value c, const char* n, Subr5 f) { return method(c, n, f, 5); }
Value register_method6(Value c, const char* n, Subr6 f) { return method(c, n, f, 6); }
Value register_method7(Value c, const char* n, Subr7 f) { return method(c, n, f, 7); }
Value register_method8(Value c, const char* n, Subr8 f) { return method(c, n, f, 8); }

}  // namespace tolvar
