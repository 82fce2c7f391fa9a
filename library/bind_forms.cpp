#include "library/bind_forms.h"

#include <cstring>

#include "core/collector.h"
#include "core/definitions.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/library_services.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/symbols.h"
#include "library/hash_tables.h"
#include "library/modules.h"
#include "library/native_links.h"
#include "library/native_properties.h"

namespace tolvar {

// The struct table: a hash table in a global, marked as a root.
static Value struct_table = nil;
static void mark_struct_table() { gc_mark(struct_table); }

static bool is_variable(Value v) { return tag_of(v) == T_VARIABLE; }
static Value variable_name(Value v) { return cdr(v); }

void bind_variable(Value target, Value value) {
    if (is_variable(target)) *lexical_slot_address(target, frame_chain_head) = value;
    else if (is_symbol(target)) set_symbol_value(target, value);
    else raise_error(ERR_TYPE, target);
}

// A pair pattern walks the value's first element and rest, both nil when
// the value is nil; any other pattern but nil is a target.
static void bind_pattern(Value pattern, Value value) {
    while (is_pair(pattern)) {
        if (value != nil && !is_pair(value)) raise_error(ERR_TYPE, value);
        bind_pattern(car(pattern), form_first(value));
        pattern = cdr(pattern);
        value = form_rest(value);
    }
    if (pattern != nil) bind_variable(pattern, value);
}

static Value s_bind(Value forms) {
    RootedValue value(eval(form_first(form_rest(forms))));
    bind_pattern(form_first(forms), value);
    return eval_sequence(form_rest(form_rest(forms)));
}

bool keyword_names_symbol(Value symbol, Value keyword) {
    if (!is_symbol(keyword) || !is_symbol(symbol)) return false;
    const char* k = symbol_name(keyword);
    return k[0] != 0 && k[1] != 0 && std::strcmp(k + 1, symbol_name(symbol)) == 0;
}

Value keyword_arg_value(Value name, Value list) {
    for (; is_pair(list); list = cdr(cdr(list))) {
        if (!is_pair(cdr(list))) raise_error(ERR_TYPE, list);
        if (keyword_names_symbol(name, car(list))) return car(cdr(list));
    }
    return no_value;
}

// A spec is a target alone (default form nil) or (target default-form).
static Value spec_target(Value spec) { return is_pair(spec) ? car(spec) : spec; }
static Value spec_default(Value spec) { return is_pair(spec) ? form_first(cdr(spec)) : nil; }

static Value target_name(Value target) {
    if (is_variable(target)) return variable_name(target);
    if (is_symbol(target)) return target;
    raise_error(ERR_TYPE, target);
}

static Value s_bind_keywords(Value forms) {
    RootedValue list(eval(form_first(form_rest(forms))));
    for (Value specs = form_first(forms); is_pair(specs); specs = cdr(specs)) {
        Value spec = car(specs);
        Value target = spec_target(spec);
        Value value = keyword_arg_value(target_name(target), list);
        if (value == no_value) value = eval(spec_default(spec));
        bind_variable(target, value);
    }
    return eval_sequence(form_rest(form_rest(forms)));
}

static Value s_bind_optionals(Value forms) {
    RootedValue values(eval(form_first(form_rest(forms))));
    for (Value specs = form_first(forms); is_pair(specs); specs = cdr(specs)) {
        Value spec = car(specs);
        Value value;
        if (is_pair(values)) {
            value = car(values);
            values = cdr(values);
        } else {
            value = eval(spec_default(spec));
        }
        bind_variable(spec_target(spec), value);
    }
    return eval_sequence(form_rest(form_rest(forms)));
}

// Each target is given the property of its name of self's native object:
// what the constructor list gives, else the slot's initial value.
static Value s_bind_properties(Value forms) {
    PersistenceObject* object = self_persistence_object();
    for (Value targets = form_first(forms); is_pair(targets); targets = cdr(targets)) {
        Value target = car(targets);
        bind_variable(target, cpp_object_property(object, target_name(target)));
    }
    return eval_sequence(form_rest(forms));
}

void record_struct_definition(Value name, Value field_tree) { hash_table_put(struct_table, name, field_tree); }

// Walks the field tree and the value together; each field name takes the
// next target, which must be the variable of that very name.
static Value bind_struct_fields(Value targets, Value tree, Value value) {
    while (is_pair(tree)) {
        if (value != nil && !is_pair(value)) raise_error(ERR_TYPE, value);
        targets = bind_struct_fields(targets, car(tree), form_first(value));
        tree = cdr(tree);
        value = form_rest(value);
    }
    if (tree == nil) return targets;
    if (!is_pair(targets)) raise_error(ERR_TYPE, tree);
    Value target = car(targets);
    if (!is_variable(target) || variable_name(target) != tree) raise_error(ERR_TYPE, target);
    bind_variable(target, value);
    return cdr(targets);
}

static Value s_bind_struct(Value forms) {
    Value name = form_first(forms);
    Value tree = hash_table_get(struct_table, name, no_value);
    if (tree == no_value) raise_error(ERR_TYPE, name);
    Value rest = form_rest(forms);
    RootedValue value(eval(form_first(form_rest(rest))));
    bind_struct_fields(form_first(rest), tree, value);
    return eval_sequence(form_rest(form_rest(rest)));
}

void bind_forms_module_init() {
    struct_table = make_hash_table();
    add_root_marker(mark_struct_table);
    library_services.struct_definition_recorder = record_struct_definition;
    register_special("bind", s_bind);
    register_special("bind-keywords", s_bind_keywords);
    register_special("bind-optionals", s_bind_optionals);
    register_special("bind-properties", s_bind_properties);
    register_special("bind-struct", s_bind_struct);
}

}  // namespace tolvar
