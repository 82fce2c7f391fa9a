// The object system's primitives over classes, instances, slots and
// overrides, and its module initialisation, which makes obj-root.
#include "core/clause_primitives.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/library_services.h"
#include "core/memory.h"
#include "core/object_records.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "library/modules.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "library/native_properties.h"
#include "library/object_system.h"
#include "library/slots.h"
#include "library/types.h"

namespace tolvar {

static Value check_class(Value v) {
    if (!is_class(v)) raise_error(ERR_TYPE, v);
    return v;
}

static Value check_object(Value v) {
    if (!is_object(v)) raise_error(ERR_TYPE, v);
    return v;
}

static Value make_united_class(Value name, Value* parents, bool add_root) {
    if (!is_symbol(name)) raise_error(ERR_TYPE, name);
    for (Value* p = parents; *p != end_marker; ++p) check_class(*p);
    Value klass = make_class_block();
    Value genealogy = cons(klass, nil);
    ClassRecord* r = class_record(klass);
    r->name = name;
    r->genealogy = genealogy;
    r->united = 1;
    for (Value* p = parents; *p != end_marker; ++p) link_parent_class(klass, *p);
    if (add_root && !type_match(klass, sym_obj_root)) link_parent_class(klass, obj_root_class);
    add_to_system_classes(klass);
    return klass;
}

static Value p_new_class(Value name, Value* parents) { return make_united_class(name, parents, true); }
static Value p_new_mixin(Value name, Value* parents) { return make_united_class(name, parents, false); }
static Value p_make_instance(Value klass) { return instantiate_class(check_class(klass)); }
static Value p_self() { return self; }
static Value p_object_p(Value v) { return truth(tag_of(v) == T_CLASS || tag_of(v) == T_INSTANCE); }
static Value p_class_p(Value v) { return truth(tag_of(v) == T_CLASS); }
static Value p_instance_p(Value v) { return truth(tag_of(v) == T_INSTANCE); }
static Value p_ascendants(Value c) { return class_record(check_class(c))->superclasses; }
static Value p_descendants(Value c) { return class_record(check_class(c))->subclasses; }
static Value p_genealogy(Value c) { return class_record(check_class(c))->genealogy; }
static Value p_superclass(Value o) { return object_superclass(check_object(o)); }
static Value p_class_name(Value c) { return class_record(check_class(c))->name; }
static Value p_object_class(Value o) { return class_of(check_object(o)); }

static Value p_object_slots(Value o) {
    Value klass = class_of(check_object(o));
    Value names = nil;
    for (int32_t i = class_record(klass)->table_size - 1; i >= 0; --i) {
        Value e = table_entry(class_record(klass)->table, static_cast<uint32_t>(i));
        if (is_slot_descriptor(e)) names = cons(slot_block(descriptor_block(e))->name, names);
    }
    return names;
}

static Value p_object_opened() { return truth(object_opened(self)); }
static Value p_class_table_size(Value c) { return make_fixnum(class_record(check_class(c))->table_size); }
static Value p_class_united(Value c) { return truth(class_record(check_class(c))->united != 0); }

static Value p_reset_inited(Value c) {
    class_record(check_class(c))->inited = 0;
    return no_value;
}

static Value p_remove_class(Value c) {
    check_class(c);
    for (Value s = class_record(c)->superclasses; is_pair(s); s = cdr(s)) {
        Value parent = car(s);
        Value previous = nil;
        for (Value l = class_record(parent)->subclasses; is_pair(l); previous = l, l = cdr(l)) {
            if (car(l) != c) continue;
            if (previous == nil) class_record(parent)->subclasses = cdr(l);
            else set_cdr_raw(previous, cdr(l));
            break;
        }
    }
    return no_value;
}

static bool first_unite = true;

static Value p_unite_class(Value name, Value* parents) {
    Value klass = check_class(symbol_value(name));
    bool check = !first_unite;
    first_unite = false;
    if (check && *parents != end_marker) {
        Value s = class_record(klass)->superclasses;
        for (Value* p = parents; *p != end_marker; ++p, s = cdr(s)) {
            if (!is_pair(s) || car(s) != *p) raise_error(ERR_TYPE, *p);
        }
        if (s != nil) raise_error(ERR_TYPE, s);
    }
    class_record(klass)->united = 1;
    return klass;
}

static Value p_new_method(Value name, Value function) {
    if (!is_symbol(name)) raise_error(ERR_TYPE, name);
    check_class(self);
    ensure_selector_index(self, name, true);
    define_in_class(self, name, function);
    return function;
}


static Value p_set_slot_field(Value name, Value attribute, Value value) {
    if (!is_symbol(name) || !is_class(self)) raise_error(ERR_TYPE, name);
    ensure_selector_index(self, name, false);
    symbol_record(name)->owner = OWNER_SEVERAL;
    add_slot_attribute(self, name, attribute, value);
    return no_value;
}

static Value p_slot_exists(Value name) {
    if (!is_symbol(name) || !is_object(self)) return nil;
    return truth(is_slot_descriptor(object_slot_by_index(class_of(self), name)));
}

static Value p_slot_name(Value name) { return slot_block(descriptor_block(self_slot(name)))->name; }

template <Value* Attribute>
static Value slot_attribute(Value name) {
    return get_slot_attribute(*Attribute, self_slot(name));
}

static Value p_slot_initial_value(Value name) {
    self_slot(name);
    return slot_initial_value(name);
}
static Value p_read_slot(Value name) { return read_slot_value(self_slot(name)); }
static Value p_read_slot_ref(Value name) { return read_slot_reference(self_slot(name)); }
static Value p_write_slot(Value name, Value value) { return write_slot_value(self_slot(name), value); }

static Value overrides_of_self() { return load_value(cell_data_bytes(check_object(self)) + 8); }
static void set_overrides_of_self(Value list) { store_value(cell_data_bytes(self) + 8, list); }

static Value p_add_override(Value name, Value value) {
    Value association = cons(name, value);
    Value list = cons(association, overrides_of_self());
    set_overrides_of_self(list);
    return association;
}

static Value p_remove_override(Value x) {
    Value previous = nil;
    for (Value l = overrides_of_self(); is_pair(l); previous = l, l = cdr(l)) {
        Value a = car(l);
        bool match = is_symbol(x) ? (is_pair(a) && car(a) == x) : a == x;
        if (!match) continue;
        if (previous == nil) set_overrides_of_self(cdr(l));
        else set_cdr_raw(previous, cdr(l));
        break;
    }
    return no_value;
}

static Value p_initialize_setable_slots() {
    initialize_setable_slots(self_persistence_object());
    return no_value;
}

static Value p_initialize_writable_slots() {
    initialize_writable_slots(self_persistence_object());
    return no_value;
}

// The name's meaning without overrides.
static Value meaning_below_overrides(Value name) {
    const SymbolRecord* r = symbol_record(name);
    if (owner_is_class(r->owner)) return r->value;
    Value e = object_slot_by_index(class_of(self), name);
    if (e == unbound) return symbol_global_value(name);
    if (!is_slot_descriptor(e)) return e;
    return symbol_value(name);
}

static Value s_overriden(Value forms) {
    Value name = is_pair(forms) ? car(forms) : nil;
    if (!is_symbol(name)) raise_error(ERR_TYPE, name);
    check_object(self);
    FunctionFrame* f = frame_chain_head ? frame_chain_head->function_frame : nullptr;
    if (!f || f->function == nil) return meaning_below_overrides(name);
    Value l = overrides_of_self();
    for (; is_pair(l); l = cdr(l)) {
        Value a = car(l);
        if (is_pair(a) && car(a) == name && cdr(a) == f->function) break;
    }
    if (is_pair(l)) {
        for (l = cdr(l); is_pair(l); l = cdr(l)) {
            Value a = car(l);
            if (is_pair(a) && car(a) == name) return cdr(a);
        }
    }
    return meaning_below_overrides(name);
}

// A clause's name gets a selector index, as a method's does.
static void clause_selector(Value name) { ensure_selector_index(no_current_object, name, true); }

void object_system_module_init() {
    library_services.prolog_clause_selector = clause_selector;
    install_link_primitives();
    install_object_lookup();
    install_object_definitions();
    install_object_printing();
    intern_slot_keywords();
    define_global("superclass", no_value);
    sym_find_link = define_global("find-link", no_value);
    sym_auto_initialize = define_global("auto-initialize?", no_value);
    sym_configuration = define_global("configuration", no_value);
    sym_config_pathname = define_global("config-pathname", no_value);
    sym_close = define_global("close", no_value);
    sym_initialize = define_global("initialize", no_value);
    sym_invalidate = define_global("invalidate", no_value);
    sym_boolean = define_global("boolean", no_value);
    sym_byte = define_global("byte", no_value);
    sym_word = define_global("word", no_value);
    sym_obj_root = define_global("obj-root", no_value);
    sym_system_p = define_global("System?", t_object);
    sym_system_classes = define_global("System-Classes", nil);
    install_native_object_hooks();
    first_unite = true;
    obj_root_class = nil;
    obj_root_class = make_language_class("obj-root", reinterpret_cast<Factory>(root_object_factory), nil);

    register_subr_rest1("new-class", p_new_class);
    register_subr_rest1("new-mixin", p_new_mixin);
    register_subr1("make-instance", p_make_instance);
    register_subr0("self", p_self);
    register_subr1("object?", p_object_p);
    register_subr1("class?", p_class_p);
    register_subr1("instance?", p_instance_p);
    register_subr1("ascendants", p_ascendants);
    register_subr1("descendants", p_descendants);
    register_subr1("genealogy", p_genealogy);
    register_subr1("superclass", p_superclass);
    register_subr1("class-name", p_class_name);
    register_subr1("object-class", p_object_class);
    register_subr1("object-slots", p_object_slots);
    register_subr0("object-opened?", p_object_opened);
    register_subr1("class-table-size", p_class_table_size);
    register_subr1("class-united?", p_class_united);
    register_subr1("reset-inited", p_reset_inited);
    register_subr1("remove-class", p_remove_class);
    register_subr_rest1("unite-class", p_unite_class);
    register_subr2("new-method", p_new_method);
    register_subr3("set-slot-field", p_set_slot_field);
    register_subr1("slot-exists?", p_slot_exists);
    register_subr1("slot-name", p_slot_name);
    register_subr1("slot-default", slot_attribute<&kw_default>);
    register_subr1("slot-initform", slot_attribute<&kw_initform>);
    register_subr1("slot-initialize?", slot_attribute<&kw_initialize>);
    register_subr1("slot-linker", slot_attribute<&kw_linker>);
    register_subr1("slot-type", slot_attribute<&kw_type>);
    register_subr1("slot-reader", slot_attribute<&kw_reader>);
    register_subr1("slot-writer", slot_attribute<&kw_writer>);
    register_subr1("slot-chooser", slot_attribute<&kw_chooser>);
    register_subr1("slot-info", slot_attribute<&kw_info>);
    register_subr1("slot-allocate?", slot_attribute<&kw_allocate>);
    register_subr1("slot-link?", slot_attribute<&kw_link>);
    register_subr1("slot-list?", slot_attribute<&kw_list>);
    register_subr1("slot-editable?", slot_attribute<&kw_editable>);
    register_subr1("slot-invalidate?", slot_attribute<&kw_invalidate>);
    register_subr1("slot-initial-value", p_slot_initial_value);
    register_subr1("read-slot", p_read_slot);
    register_subr1("read-slot-ref", p_read_slot_ref);
    register_subr2("write-slot", p_write_slot);
    register_subr2("add-override", p_add_override);
    register_subr1("remove-override", p_remove_override);
    register_subr0("initialize-setable-slots", p_initialize_setable_slots);
    register_subr0("initialize-writable-slots", p_initialize_writable_slots);
    register_special("overriden", s_overriden);
}

}  // namespace tolvar
