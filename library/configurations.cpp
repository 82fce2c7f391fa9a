// The configuration format, its primitives, and the building of an
// object's constructor list from its initargs, its parent's configurations
// and its own and its classes' configurations.
#include "library/configurations.h"

#include <vector>

#include "core/collector.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/object_records.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/special_forms.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "library/lists.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "library/persistence_classes.h"
#include "library/slots.h"
#include "library/types.h"

namespace tolvar {

Value kw_name = nil, kw_parent = nil, kw_initargs = nil;
Value sym_standard_name = nil, sym_dispatch_property = nil, sym_obj_page = nil,
      sym_page_parent = nil, sym_parent = nil, sym_find_self_config = nil, sym_owners_inited = nil,
      sym_init_owners = nil, sym_inherit_configuration = nil, sym_find_page_constructor = nil, sym_reverse = nil,
      sym_config_creator = nil, sym_config_parent_creator = nil, sym_resolve_string = nil;

// The build in progress: the list under construction and the
// configuration added last. Roots of the collector.
static Value list_under_construction = nil;
static Value configuration_added_last = nil;

static void mark_build() {
    gc_mark(list_under_construction);
    gc_mark(configuration_added_last);
}

void intern_persistence_symbols() {
    kw_name = intern_keyword(":name");
    kw_parent = intern_keyword(":parent");
    kw_initargs = intern_keyword(":initargs");
    sym_name = define_global("name", no_value);
    sym_configuration = define_global("configuration", no_value);
    sym_standard_name = define_global("standard-name", no_value);
    sym_dispatch_property = define_global("dispatch-property", no_value);
    sym_obj_page = define_global("obj-page", no_value);
    sym_page_parent = define_global("page-parent", no_value);
    sym_parent = define_global("parent", no_value);
    sym_find_self_config = define_global("find-self-config", no_value);
    sym_owners_inited = define_global("owners-inited?", no_value);
    sym_init_owners = define_global("init-owners", no_value);
    sym_inherit_configuration = define_global("inherit-configuration?", no_value);
    sym_find_page_constructor = define_global("find-page-constructor", no_value);
    sym_reverse = define_global("reverse", no_value);
    sym_config_creator = define_global("config-creator", no_value);
    sym_config_parent_creator = define_global("config-parent-creator", no_value);
    sym_resolve_string = define_global("resolve-string", no_value);
    add_root_marker(mark_build);
}

// The parts of configurations and headers.

static Value check_list(Value v) {
    if (v != nil && !is_pair(v)) raise_error(ERR_TYPE, v);
    return v;
}

static bool is_tag(Value v) { return is_symbol(v) || is_fixnum(v); }

Value config_header(Value c) { return list_nth(check_list(c), 0); }
Value config_properties(Value c) { return list_nth(check_list(c), 1); }
Value config_children(Value c) { return list_nth(check_list(c), 2); }
static Value config_pages(Value c) { return list_nthcdr(check_list(c), 3); }

static Value header_type(Value h) {
    if (h == kw_initargs || is_tag(h)) return nil;
    return list_nth(check_list(h), 0);
}

Value header_name(Value h) {
    if (h == kw_initargs) return nil;
    if (is_tag(h)) return h;
    return list_nth(check_list(h), 1);
}

static Value header_owner(Value h) {
    if (h == kw_initargs || is_tag(h)) return nil;
    return list_nth(check_list(h), 2);
}

// The pair that holds element n of a configuration; a shorter list is
// lengthened with nil elements. nil and any value that is no list raise
// error 2: nothing is ever written into nil.
static Value element_pair(Value c, int32_t n) {
    if (!is_pair(c)) raise_error(ERR_TYPE, c);
    Value pair = c;
    for (int32_t i = 0; i < n; ++i) {
        Value next = cdr(pair);
        if (next == nil) {
            next = cons(nil, nil);
            set_cdr_raw(pair, next);
        } else if (!is_pair(next)) {
            raise_error(ERR_TYPE, c);
        }
        pair = next;
    }
    return pair;
}

static Value p_tag_p(Value v) { return truth(is_tag(v)); }
static Value p_header_type(Value h) { return header_type(h); }
static Value p_header_name(Value h) { return header_name(h); }
static Value p_header_owner(Value h) { return header_owner(h); }
static Value p_config_header(Value c) { return config_header(c); }
static Value p_config_properties(Value c) { return config_properties(c); }
static Value p_config_children(Value c) { return config_children(c); }
static Value p_config_pages(Value c) { return config_pages(c); }
static Value p_config_type(Value c) { return header_type(config_header(c)); }
static Value p_config_name(Value c) { return header_name(config_header(c)); }
static Value p_config_owner(Value c) { return header_owner(config_header(c)); }

template <int32_t N>
static Value set_element(Value c, Value v) {
    set_car_raw(element_pair(c, N), v);
    return no_value;
}

static Value p_set_config_pages(Value c, Value pages) {
    set_cdr_raw(element_pair(c, 2), pages);
    return no_value;
}

void register_configuration_primitives() {
    register_subr1("tag?", p_tag_p);
    register_subr1("header-type", p_header_type);
    register_subr1("header-name", p_header_name);
    register_subr1("header-owner", p_header_owner);
    register_subr1("config-header", p_config_header);
    register_subr1("config-properties", p_config_properties);
    register_subr1("config-children", p_config_children);
    register_subr1("config-pages", p_config_pages);
    register_subr1("config-type", p_config_type);
    register_subr1("config-name", p_config_name);
    register_subr1("config-owner", p_config_owner);
    register_subr2("set-config-header", set_element<0>);
    register_subr2("set-config-properties", set_element<1>);
    register_subr2("set-config-children", set_element<2>);
    register_subr2("set-config-pages", p_set_config_pages);
}

// Building the constructor list.

Value put_initarg(Value key, Value value, Value configuration) {
    Value target = configuration;
    // A path: each name but the last step is a child, made where missing.
    while (is_pair(key)) {
        Value name = car(key);
        Value rest = cdr(key);
        if (is_pair(rest) && cdr(rest) == nil) rest = car(rest);
        Value child = assq(name, config_children(target));
        if (child == nil) {
            child = list_from_args(name, nil, nil);
            Value children = cons(child, config_children(target));
            set_car_raw(element_pair(target, 2), children);
        }
        target = child;
        key = rest;
    }
    Value properties = cons(key, cons(value, config_properties(target)));
    set_car_raw(element_pair(target, 1), properties);
    return configuration;
}

// The name of a child's header, or no value for a header of no known form.
static Value child_name(Value child) {
    Value h = car(child);
    if (h == kw_initargs) return nil;
    if (is_tag(h)) return h;
    return is_pair(h) ? list_nth(h, 1) : no_value;
}

Value find_self_config(Value children) {
    Value creator = symbol_value(sym_config_creator);
    if (creator == no_value) creator = nil;
    if (children != nil && children == symbol_value(sym_config_parent_creator)) return creator;
    if (list_memq(creator, children) != nil) return creator;
    Value n = symbol_value(sym_name);
    if (!is_true_value(n)) return nil;
    for (Value l = children; is_pair(l); l = cdr(l)) {
        if (is_pair(car(l)) && car(car(l)) == n) return car(l);
    }
    for (Value l = children; is_pair(l); l = cdr(l)) {
        if (is_pair(car(l)) && child_name(car(l)) == n) return car(l);
    }
    return nil;
}

// Pushes the object's configuration, unless it has none or it is the one
// added last, after init-owners when its owners are not yet inited.
static void add_configuration(Value object, Value owner) {
    RootedValue c(value_in_object_context(object, sym_configuration));
    if (!is_true_value(c) || c == configuration_added_last) return;
    if (!is_true_value(value_in_object_context(object, sym_owners_inited))) {
        send_to_object(object, sym_init_owners, static_cast<Value>(c), owner);
    }
    list_under_construction = cons(c, list_under_construction);
    configuration_added_last = c;
}

// A class of the chain whose configurations count: one below
// obj-persistence. The walk up by last parents also stops at a class
// without parents and at obj-root, where a mixin as last parent leads.
static bool below_persistence(Value klass) {
    return is_class(klass) && klass != obj_persistence_class && klass != obj_root_class;
}

// The configurations of the chain of last parents, the highest first.
static void add_configurations_from_top(Value klass, Value owner) {
    std::vector<Value> chain;
    for (Value k = klass; below_persistence(k); k = object_superclass(k)) chain.push_back(k);
    for (auto k = chain.rbegin(); k != chain.rend(); ++k) add_configuration(*k, owner);
}

// A nested build (started by init-owners) leaves the outer build as it was,
// however it ends.
class SavedBuild {
public:
    SavedBuild() : list_(list_under_construction), last_(configuration_added_last) {}
    ~SavedBuild() {
        list_under_construction = list_;
        configuration_added_last = last_;
    }
    SavedBuild(const SavedBuild&) = delete;
    SavedBuild& operator=(const SavedBuild&) = delete;

private:
    RootedValue list_;
    RootedValue last_;
};

// The parent's configurations that name the object.
static void add_parent_configurations() {
    Value parent = symbol_value(sym_parent);
    if (!is_true_value(parent)) return;
    if (!is_object(parent)) raise_error(ERR_TYPE, parent);
    RootedValue configurations(nil);
    Value page_parent = symbol_value(sym_page_parent);
    if (!is_true_value(page_parent)) {
        PersistenceObject* p = object_opened(parent) ? as_persistence(object_to_cpp_object(parent)) : nullptr;
        if (!p) raise_error(ERR_TYPE, parent);
        configurations = p->constructor_list;
    } else {
        configurations = cdr_safe(send_to_object(parent, sym_find_page_constructor, page_parent));
    }
    for (Value l = configurations; is_pair(l); l = cdr(l)) {
        Value found = find_self_config(config_children(car(l)));
        if (found != nil) list_under_construction = cons(found, list_under_construction);
    }
}

Value persistence_setup_constructor(PersistenceObject* object, Value initargs) {
    SavedBuild saved;
    Value language = self;
    list_under_construction = nil;
    if (initargs != nil) {
        RootedValue c(list_from_args(kw_initargs, nil, nil));
        for (Value l = initargs; is_pair(l); l = form_rest(cdr(l))) put_initarg(car(l), form_first(cdr(l)), c);
        list_under_construction = cons(c, list_under_construction);
    }
    if (!type_match(language, sym_obj_page)) add_parent_configurations();
    configuration_added_last = nil;
    Value klass = language;
    if (is_instance(language)) {
        klass = class_of(language);
        if (symbol_value(sym_configuration) == value_in_object_context(klass, sym_configuration)) {
            // No configuration of its own: its storage, when it has any, is
            // cleared; the class's value and the global stay.
            Value d = class_slot_descriptor(klass, sym_configuration);
            if (d != unbound && slot_block(descriptor_block(d))->allocate) set_symbol_value(sym_configuration, nil);
        } else {
            add_configuration(language, language);
        }
    }
    Value inherit = symbol_value(sym_inherit_configuration);
    if (inherit == sym_reverse) {
        add_configurations_from_top(klass, klass);
    } else if (is_true_value(inherit)) {
        for (Value k = klass; below_persistence(k); k = object_superclass(k)) add_configuration(k, klass);
    } else {
        add_configuration(klass, klass);
    }
    Value list = list_reverse_in_place(list_under_construction);
    // Language code ran meanwhile: the object is written only while it is
    // still the language object's own.
    if (object_opened(language) && object_to_cpp_object(language) == object) object->constructor_list = list;
    return list;
}

}  // namespace tolvar
