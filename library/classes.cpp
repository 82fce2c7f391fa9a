// Making classes and linking them under their parents. Inheritance is a
// copy of the parents' class-table entries made when a class is linked;
// later definitions reach subclasses by propagation (class_tables.cpp).
#include "library/classes.h"

#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/object_records.h"
#include "core/symbols.h"
#include "library/lists.h"
#include "library/types.h"

namespace tolvar {

// While obj_root_class is nil, make_language_class lets a class go without a parent.
Value sym_obj_root = nil;
Value obj_root_class = nil;
Value sym_system_p = nil;
Value sym_system_classes = nil;

constexpr uint32_t MIN_TABLE_ENTRIES = 200;
// Comes to 16383, the same bound that grow_class_table applies; it also fits the signed 16-bit
// table_size.
constexpr uint32_t MAX_TABLE_ENTRIES = (0xFFFF - 2) / 4;

// Every entry starts as unbound, the mark by which lookups and copy_parent_table know a free
// entry. A larger request is cut to the maximum without an error, so callers must limit their own
// count too.
Value make_class_table(uint32_t entries) {
    if (entries > MAX_TABLE_ENTRIES) entries = MAX_TABLE_ENTRIES;
    Value table = alloc_raw_block(4 * entries);
    for (uint32_t i = 0; i < entries; ++i) set_table_entry(table, i, unbound);
    return table;
}

Value make_class_block() {
    // Room for every index handed out so far, so that linking can copy all the parent's bound
    // entries.
    uint32_t entries = selector_counter > MIN_TABLE_ENTRIES ? selector_counter : MIN_TABLE_ENTRIES;
    if (entries > MAX_TABLE_ENTRIES) entries = MAX_TABLE_ENTRIES;
    // Allocated before the record is begun: the fields are written at heap_top ahead of
    // alloc_indirect, so nothing else may allocate in between.
    Value table = make_class_table(entries);
    ensure_heap_space(sizeof(ClassRecord));
    ClassRecord* r = reinterpret_cast<ClassRecord*>(heap_top);
    r->klass = nil;
    r->native_link = nil;
    r->overrides = nil;
    r->name = nil;
    r->table = table;
    r->factory = 0;
    r->superclasses = nil;
    r->subclasses = nil;
    r->genealogy = nil;
    r->table_size = static_cast<int16_t>(entries);
    r->instance_size = 0;
    r->inited = 0;
    r->united = 0;
    Value klass = alloc_indirect(sizeof(ClassRecord), T_CLASS, H_CLASS);
    // The class is its own klass, which can be set only now that its value exists.
    class_record(klass)->klass = klass;
    return klass;
}

// The list with v added at its end, in place.
static Value append_in_place(Value list, Value v) { return nconc2(list, cons(v, nil)); }

// The list without its first class named name, in place.
static Value remove_named(Value list, Value name) {
    Value previous = nil;
    for (Value l = list; is_pair(l); previous = l, l = cdr(l)) {
        Value c = car(l);
        if (!is_class(c) || class_record(c)->name != name) continue;
        // When the first element goes, the list has a new head, so the caller must store the
        // result.
        if (previous == nil) return cdr(l);
        set_cdr_raw(previous, cdr(l));
        return list;
    }
    return list;
}

// A class of the same name is dropped from the parent's subclasses first, so a class made anew
// takes the old one's place and later definitions no longer reach the old one from this parent.
static void link_one_parent(Value klass, Value parent) {
    Value name = class_record(klass)->name;
    Value subclasses = remove_named(class_record(parent)->subclasses, name);
    subclasses = append_in_place(subclasses, klass);
    class_record(parent)->subclasses = subclasses;
    Value superclasses = append_in_place(class_record(klass)->superclasses, parent);
    class_record(klass)->superclasses = superclasses;
    // The earlier part copied, the parent's genealogy shared as the tail.
    Value genealogy = nconc2(copy_list(class_record(klass)->genealogy), class_record(parent)->genealogy);
    // Without the copy, linking a second parent would append to the tail shared with the first
    // parent and change that parent's genealogy. With several parents a common ancestor can appear
    // more than once.
    class_record(klass)->genealogy = genealogy;
    copy_parent_table(klass, parent);
}

// Also takes over the parent's factory, which make_language_class gets as an argument instead;
// after several calls the last parent's factory stands.
void link_parent_class(Value klass, Value parent) {
    link_one_parent(klass, parent);
    class_record(klass)->factory = class_record(parent)->factory;
}

Value make_language_class(const char* name, Factory factory, Value parents) {
    Value symbol = define_global(name, no_value);
    Value klass = make_class_block();
    Value genealogy = cons(klass, nil);
    // Fetched after the cons above, so that no raw record pointer is held across an allocation.
    ClassRecord* r = class_record(klass);
    r->name = symbol;
    r->factory = reinterpret_cast<uint32_t>(factory);
    r->genealogy = genealogy;
    // Only the very first class made, obj-root itself, has no parent.
    if (parents == nil && obj_root_class != nil) parents = obj_root_class;
    if (is_class(parents)) parents = cons(parents, nil);
    // Order counts: an entry from an earlier parent is kept over a later one's, while
    // object_superclass answers the last parent.
    for (Value p = parents; is_pair(p); p = cdr(p)) link_one_parent(klass, car(p));
    set_symbol_value(symbol, klass);
    add_to_system_classes(klass);
    return klass;
}

// Fills only entries still unbound, so the class's own definitions and those of parents linked
// earlier win.
void copy_parent_table(Value klass, Value parent) {
    int32_t n = class_record(klass)->table_size;
    if (class_record(parent)->table_size < n) n = class_record(parent)->table_size;
    for (int32_t i = n - 1; i >= 0; --i) {
        Value inherited = table_entry(class_record(parent)->table, i);
        if (inherited == unbound || table_entry(class_record(klass)->table, i) != unbound) continue;
        if (is_slot_descriptor(inherited)) {
            // The class gets a descriptor pair of its own, with nil in front, but shares the slot
            // block with the parent. Methods are copied as they are, which lets replace_down
            // recognise an inherited one by identity.
            Value descriptor = make_value(T_SLOT_DESCRIPTOR, payload_of(cons(nil, descriptor_block(inherited))));
            set_table_entry(class_record(klass)->table, i, descriptor);
        } else {
            set_table_entry(class_record(klass)->table, i, inherited);
        }
    }
}

// Does nothing until sym_system_p is a symbol with a value other than nil, so classes made before
// that are not listed.
void add_to_system_classes(Value klass) {
    if (!is_symbol(sym_system_p) || symbol_value(sym_system_p) == nil) return;
    Value list = cons(klass, symbol_value(sym_system_classes));
    set_symbol_value(sym_system_classes, list);
}

// The last parent in link order, or nil for a class without parents.
Value object_superclass(Value object) {
    Value last = nil;
    for (Value s = class_record(class_of(object))->superclasses; is_pair(s); s = cdr(s)) last = car(s);
    return last;
}

Value instance_class_name(Value object) { return class_record(class_of(object))->name; }

// Searches depth first through all parents and compares names, so a different class of the same
// name also matches.
bool class_inherits_name(Value klass, Value name) {
    if (class_record(klass)->name == name) return true;
    for (Value s = class_record(klass)->superclasses; is_pair(s); s = cdr(s)) {
        if (class_inherits_name(car(s), name)) return true;
    }
    return false;
}

bool instance_inherits(Value object, Value name) { return class_inherits_name(class_of(object), name); }

// Compares the classes themselves, not their names. The genealogy of a class from
// make_language_class begins with the class, so it counts as its own ancestor.
bool class_in_genealogy(Value klass, Value ancestor) {
    for (Value g = class_record(klass)->genealogy; is_pair(g); g = cdr(g)) {
        if (car(g) == ancestor) return true;
    }
    return false;
}

bool is_mixin_class(Value v) { return is_class(v) && !type_match(v, sym_obj_root); }

Value value_in_object_context(Value object, Value symbol) {
    // Saves self before set_current_object changes it, and puts it back after the result is
    // computed, also when an exception leaves symbol_value.
    struct Restore {
        Value saved = self;
        ~Restore() { restore_current_object(saved); }
    } restore;
    set_current_object(object);
    return symbol_value(symbol);
}

}  // namespace tolvar
