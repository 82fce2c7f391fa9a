// Primitives that belong with evaluation: applying and mapping, sequencing
// that is not a special-form word, backquote templates, scoped clean-up of
// objects and blocks, dispatch on types.
#include "core/current_object.h"
#include "core/errors.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/library_services.h"
#include "core/list_builder.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/special_forms.h"
#include "core/symbols.h"

namespace tolvar {

static Value p_eval(Value v) { return eval(v); }

// (apply f a... list): the single arguments consed in front of the final
// list, which is shared.
static Value p_apply(Value* args) {
    if (*args == end_marker) raise_error(ERR_NOT_A_FUNCTION, nil);
    Value function = args[0];
    const Value* last = last_argument(args);
    Value list = last == args ? nil : *last;
    for (const Value* a = last - 1; a > args; --a) list = cons(*a, list);
    return apply_by_tag(function, list, ARGS_LIST, nil);
}

constexpr int MAX_MAP_LISTS = 8;

// One step of map and for-each: an argument from each list, or the whole
// value of an argument that is not a list; false once a list runs out.
static bool next_map_arguments(Value* lists, int n, Value* step) {
    for (int i = 0; i < n; ++i) {
        Value l = lists[i];
        if (l == nil) return false;
        if (is_pair(l)) {
            step[i] = car(l);
            lists[i] = cdr(l);
        } else {
            step[i] = l;
        }
    }
    step[n] = end_marker;
    return true;
}

static int map_lists(Value* rest, Value* lists) {
    int n = 0;
    bool any_list = false;
    for (; rest[n] != end_marker; ++n) {
        if (n == MAX_MAP_LISTS) raise_error(ERR_TYPE, rest[n]);
        lists[n] = rest[n];
        if (tag_of(rest[n]) == T_LIST) any_list = true;
    }
    // Without a list nothing would end the iteration: no step is made.
    return any_list ? n : 0;
}

static Value p_for_each(Value function, Value* rest) {
    Value lists[MAX_MAP_LISTS], step[MAX_MAP_LISTS + 1];
    int n = map_lists(rest, lists);
    while (n && next_map_arguments(lists, n, step)) {
        apply_by_tag(function, reinterpret_cast<uint32_t>(step), ARGS_VECTOR, nil);
    }
    return no_value;
}

static Value p_map(Value function, Value* rest) {
    Value lists[MAX_MAP_LISTS], step[MAX_MAP_LISTS + 1];
    int n = map_lists(rest, lists);
    ListBuilder results;
    while (n && next_map_arguments(lists, n, step)) {
        results.add(apply_by_tag(function, reinterpret_cast<uint32_t>(step), ARGS_VECTOR, nil));
    }
    return results.list();
}

static Value p_void() { return no_value; }

static Value p_mapatoms(Value function) {
    Value result = nil;
    for (uint32_t i = 0; i < symbol_table_size; ++i) {
        Value symbol = symbol_of_index(i);
        if (symbol_record(symbol)->name == 0) continue;
        if (apply_value(function, symbol) != nil) result = cons(symbol, result);
    }
    return result;
}

static Value s_comment(Value) { return no_value; }

static Value s_unless(Value forms) {
    if (eval(form_first(forms)) != nil) return nil;
    return eval_sequence(form_rest(forms));
}

static Value s_prog1(Value forms) {
    Value result = eval(form_first(forms));
    eval_each(form_rest(forms));
    return result;
}

static Value s_try(Value forms) {
    Value object = eval(form_first(forms));
    if (object == nil) return nil;
    ContextFrame frame;
    frame.link();
    set_current_object(object);
    return eval_sequence(form_rest(forms));
}

static Value quasi(Value template_value) {
    if (!is_pair(template_value)) return template_value;
    Value e = car(template_value), r = cdr(template_value);
    if (!is_pair(e)) return cons(e, quasi(r));
    if (car(e) == sym_unquote) {
        Value value = eval(form_first(cdr(e)));
        return cons(value, quasi(r));
    }
    if (car(e) == sym_unquote_splicing) {
        Value tail = quasi(r);
        if (!is_pair(cdr(e))) return tail;
        Value spliced = eval(car(cdr(e)));
        if (!is_pair(spliced)) return tail;
        return nconc2(copy_list(spliced), tail);
    }
    Value head = quasi(e);
    return cons(head, quasi(r));
}

static Value s_quasiquote(Value forms) { return quasi(forms); }

// (typecase expr clause...): the body of the first clause whose types match
// the value: a list of types when one of them matches, a single type when
// it is else or matches.
static Value s_typecase(Value forms) {
    Value value = eval(form_first(forms));
    for (Value clauses = form_rest(forms); is_pair(clauses); clauses = cdr(clauses)) {
        Value clause = car(clauses);
        Value types = form_first(clause);
        bool match = false;
        if (is_pair(types)) {
            for (Value t = types; is_pair(t) && !match; t = cdr(t)) match = library_services.type_match(value, car(t));
        } else {
            match = types == sym_else || library_services.type_match(value, types);
        }
        if (match) return eval_sequence(form_rest(clause));
    }
    return no_value;
}

// The values a with made, newest first: objects are sent destroy, memory
// pointers and handles disposed of, other values left alone.
static void with_cleanup(uint32_t recorded) {
    for (Value r = recorded; is_pair(r); r = cdr(r)) {
        Value v = car(r);
        if ((tag_of(v) == T_INSTANCE || tag_of(v) == T_CLASS) && v != no_current_object) {
            send_to_object(v, sym_destroy);
        } else if (tag_of(v) == T_POINTER) {
            if (pointer_kind(v) == PK_MEMORY_POINTER) dispose_value_ptr(v);
            else if (pointer_kind(v) == PK_HANDLE) dispose_value_handle(v);
        }
    }
}

// (with ((variable init) ...) body...): each init's value is attached to
// the cleanup as soon as it is made, so that an init that fails still
// cleans up what the ones before it made.
static Value s_with(Value forms) {
    CleanupFrame frame;
    frame.cleanup_function = with_cleanup;
    frame.cleanup_argument = nil;
    frame.link();
    for (Value bindings = form_first(forms); is_pair(bindings); bindings = cdr(bindings)) {
        Value v = eval_binding_init(car(bindings));
        frame.cleanup_argument = cons(v, frame.cleanup_argument);
        store_binding(car(bindings), v);
    }
    Value result = eval_sequence(form_rest(forms));
    frame.run();
    return result;
}

static Value s_put(Value forms) {
    Value object = eval(form_first(forms));
    Value symbol = form_first(form_rest(forms));
    Value value = eval(form_first(form_rest(form_rest(forms))));
    Value saved = self;
    set_current_object(object);
    try {
        set_symbol_value(symbol, value);
    } catch (...) {
        restore_current_object(saved);
        throw;
    }
    restore_current_object(saved);
    return value;
}

static Value s_free(Value forms) {
    Value x = form_first(forms);
    if (tag_of(x) == T_VARIABLE) return truth(*lexical_slot_address(x, frame_chain_head) == no_value);
    return truth(eval(x) == no_value);
}

static Value s_test(Value forms) {
    Value x = form_first(forms);
    if (eval(x) == nil) raise_error(ERR_TYPE, x);
    return no_value;
}

static Value p_get_reference(Value slot) { return library_services.get_reference(slot); }
static Value p_set_reference(Value slot, Value value) { return library_services.set_reference(slot, value); }
static Value p_reset_link(Value slot) { return library_services.reset_link(slot); }
static Value p_linked(Value slot) { return library_services.linked(slot); }

void register_evaluator_primitives() {
    register_special("unless", s_unless);
    register_special("prog1", s_prog1);
    register_special("try", s_try);
    register_special("quasiquote", s_quasiquote);
    register_special("typecase", s_typecase);
    register_special("with", s_with);
    register_special("put!", s_put);
    register_special("comment", s_comment);
    register_subr1("eval", p_eval);
    register_subr_rest0("apply", p_apply);
    register_subr_rest1("for-each", p_for_each);
    register_subr_rest1("map", p_map);
    register_subr0("void", p_void);
    register_special("free?", s_free, DESC_MARKED);
    register_special("test", s_test, DESC_MARKED);
    register_subr1("mapatoms", p_mapatoms, DESC_MARKED);
    register_subr1("get-reference", p_get_reference, DESC_MARKED);
    register_subr2("set-reference!", p_set_reference, DESC_MARKED);
    register_subr1("reset-link", p_reset_link, DESC_MARKED);
    register_subr1("linked?", p_linked, DESC_MARKED);
}

}  // namespace tolvar
