// The shape of lists: type tests, car and cdr with their compositions,
// positions and their setters, lengths and access, reversal, copies,
// transposition and change-rank!.
#include <climits>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "core/registration.h"
#include "library/list_primitives.h"
#include "library/lists.h"

namespace tolvar {

// The tags whose payload is a pair cell {car, cdr}.
static bool is_pair_cell(Value v) {
    if (payload_of(v) == 0) return false;
    switch (tag_of(v)) {
    case T_VARIABLE: case T_SYNTAX: case T_FUNCTION: case T_PREDICATE: case T_LEXICAL: case T_GAMMA:
    case T_CLOSED: case T_LINK: case T_MOLECULE: case T_SYNTAX_GAMMA: case T_CLOSED_SYNTAX:
    case T_SLOT_DESCRIPTOR: case T_LIST:
        return true;
    default: return false;
    }
}

Value car_safe(Value v) {
    if (is_pair_cell(v)) return car(v);
    if (v == nil) return nil;
    raise_error(ERR_TYPE, v);
}

Value cdr_safe(Value v) {
    if (is_pair_cell(v)) return cdr(v);
    if (v == nil) return nil;
    raise_error(ERR_TYPE, v);
}

Value list_nthcdr(Value list, int32_t n) {
    for (; n > 0 && is_pair(list); --n) list = cdr(list);
    return n > 0 ? nil : list;
}

Value list_nth(Value list, int32_t n) {
    Value tail = list_nthcdr(list, n);
    return is_pair(tail) ? car(tail) : nil;
}

int32_t list_length(Value list) {
    int32_t n = 0;
    for (; is_pair(list); list = cdr(list)) ++n;
    return n;
}

Value list_nth_from_end(Value list, int32_t n) {
    int32_t index = list_length(list) - 1 - n;
    return n < 0 || index < 0 ? nil : list_nth(list, index);
}

Value list_reverse(Value list) {
    if (!is_pair(list) || !is_pair(cdr(list))) return list;
    Value reversed = nil;
    for (; is_pair(list); list = cdr(list)) reversed = cons(car(list), reversed);
    return reversed;
}

Value list_copy_tree(Value v) {
    if (!is_pair(v)) return v;
    ListBuilder copy;
    for (; is_pair(v); v = cdr(v)) copy.add(list_copy_tree(car(v)));
    copy.finish(v);
    return copy.list();
}

// An index argument: value_to_ulong, kept within the native count.
static int32_t index_argument(Value v) {
    uint32_t n = value_to_ulong(v);
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

// The low 16 bits of a word, as a signed number.
static int32_t low_short(Value v) { return static_cast<int16_t>(v & 0xFFFF); }

static Value p_pair(Value v) { return truth(is_pair(v)); }
static Value p_list(Value v) { return truth(tag_of(v) == T_LIST); }
static Value p_atom(Value v) { return truth(!is_pair(v)); }

// The composition spelled by the letters, the rightmost applied first.
template <char First, char... Rest> static Value walk(Value v) {
    if constexpr (sizeof...(Rest) > 0) v = walk<Rest...>(v);
    return First == 'a' ? car_safe(v) : cdr_safe(v);
}

template <int N> static Value nth_element(Value list) { return list_nth(list, N); }

// Only pairs are written to: nil's cell is reserved.
static Value stored_car(Value pair, Value culprit, Value v) {
    if (!is_pair(pair)) raise_error(ERR_TYPE, culprit);
    set_car_raw(pair, v);
    return v;
}

static Value p_set_car(Value pair, Value v) { return stored_car(pair, pair, v); }

static Value p_set_cdr(Value pair, Value v) {
    if (!is_pair(pair)) raise_error(ERR_TYPE, pair);
    set_cdr_raw(pair, v);
    return v;
}

template <int N> static Value set_nth(Value list, Value v) { return stored_car(list_nthcdr(list, N), list, v); }

static Value p_length(Value list) { return long_to_value(list_length(list)); }

Value list_last(Value list) {
    Value last = last_pair_of(list);
    return is_pair(last) ? car(last) : nil;
}

static Value p_last_pair(Value list) { return last_pair_of(list); }

static Value p_butlast(Value list) {
    ListBuilder copy;
    for (; is_pair(list) && is_pair(cdr(list)); list = cdr(list)) copy.add(car(list));
    return copy.list();
}

static Value p_list_tail(Value list, Value index) { return list_nthcdr(list, index_argument(index)); }
static Value p_list_ref(Value list, Value index) { return list_nth(list, index_argument(index)); }
static Value p_reversed_ref(Value list, Value index) { return list_nth_from_end(list, index_argument(index)); }

static Value p_subseq(Value list, Value start, Value end) {
    int32_t from = low_short(start);
    int32_t to = end == nil ? INT32_MAX : low_short(end);
    if (from < 0) from = 0;
    ListBuilder copy;
    for (Value l = list_nthcdr(list, from); from < to && is_pair(l); ++from, l = cdr(l)) copy.add(car(l));
    return copy.list();
}

static Value p_reverse(Value list) { return list_reverse(list); }

Value list_reverse_in_place(Value list) {
    Value reversed = nil;
    while (is_pair(list)) {
        Value next = cdr(list);
        set_cdr_raw(list, reversed);
        reversed = list;
        list = next;
    }
    return reversed;
}

static Value p_copy_list(Value list) { return copy_list(list); }
static Value p_copy_tree(Value v) { return list_copy_tree(v); }

// The rows' current tails, one per row. They point into the rows, which
// the argument keeps alive.
static std::vector<Value> row_cursors(Value rows) {
    std::vector<Value> cursors;
    for (; is_pair(rows); rows = cdr(rows)) cursors.push_back(car(rows));
    return cursors;
}

// Column c holds element c of every row; a row shorter than the first gives
// nil for the elements it lacks.
static Value p_transpose(Value rows) {
    if (!is_pair(rows)) return nil;
    int32_t columns = list_length(car(rows));
    std::vector<Value> cursors = row_cursors(rows);
    ListBuilder result;
    for (int32_t c = 0; c < columns; ++c) {
        ListBuilder column;
        for (Value& cursor : cursors) {
            if (is_pair(cursor)) {
                column.add(car(cursor));
                cursor = cdr(cursor);
            } else {
                column.add(nil);
            }
        }
        result.add(column.list());
    }
    return result.list();
}

// The same columns from the rows' own pairs; the argument's cars advance as
// the rows are taken apart. A short row lends a fresh pair holding nil.
static Value p_transpose_in_place(Value rows) {
    if (!is_pair(rows)) return nil;
    int32_t columns = list_length(car(rows));
    ListBuilder result;
    for (int32_t c = 0; c < columns; ++c) {
        Value head = nil, last = nil;
        for (Value r = rows; is_pair(r); r = cdr(r)) {
            Value pair = car(r);
            if (is_pair(pair)) {
                set_car_raw(r, cdr(pair));
            } else {
                pair = cons(nil, nil);
            }
            if (last == nil) head = pair;
            else set_cdr_raw(last, pair);
            last = pair;
        }
        set_cdr_raw(last, nil);
        result.add(head);
    }
    return result.list();
}

// Moves the element at index from to just before the element that had
// index to (to the end when to is the length or not given).
static Value p_change_rank(Value list, Value from_arg, Value to_arg) {
    int32_t length = list_length(list);
    int32_t from = low_short(from_arg);
    int32_t to = to_arg == nil ? length : low_short(to_arg);
    if (to > length) to = length;
    if (from < 0 || from >= length) raise_error(ERR_TYPE, from_arg);
    if (to < 0) raise_error(ERR_TYPE, to_arg);
    if (from == to || from == to - 1) return list;
    Value moved = list_nthcdr(list, from);
    Value second = cdr(list);
    Value before_target = to > 0 ? list_nthcdr(list, to - 1) : nil;
    Value target = list_nthcdr(list, to);
    if (from > 0) set_cdr_raw(list_nthcdr(list, from - 1), cdr(moved));
    if (to == 0) {
        set_cdr_raw(moved, list);
        return moved;
    }
    set_cdr_raw(moved, target);
    set_cdr_raw(before_target, moved);
    return from == 0 ? second : list;
}

void register_list_structure() {
    register_subr1("pair?", p_pair);
    register_subr1("list?", p_list);
    register_subr1("atom?", p_atom);
    register_subr1("car", car_safe);
    register_subr1("cdr", cdr_safe);
    register_subr1("caar", walk<'a', 'a'>);
    register_subr1("cadr", walk<'a', 'd'>);
    register_subr1("cdar", walk<'d', 'a'>);
    register_subr1("cddr", walk<'d', 'd'>);
    register_subr1("caaar", walk<'a', 'a', 'a'>);
    register_subr1("caadr", walk<'a', 'a', 'd'>);
    register_subr1("cadar", walk<'a', 'd', 'a'>);
    register_subr1("caddr", walk<'a', 'd', 'd'>);
    register_subr1("cdaar", walk<'d', 'a', 'a'>);
    register_subr1("cdadr", walk<'d', 'a', 'd'>);
    register_subr1("cddar", walk<'d', 'd', 'a'>);
    register_subr1("cdddr", walk<'d', 'd', 'd'>);
    register_subr1("caaaar", walk<'a', 'a', 'a', 'a'>);
    register_subr1("caaadr", walk<'a', 'a', 'a', 'd'>);
    register_subr1("caadar", walk<'a', 'a', 'd', 'a'>);
    register_subr1("caaddr", walk<'a', 'a', 'd', 'd'>);
    register_subr1("cadaar", walk<'a', 'd', 'a', 'a'>);
    register_subr1("cadadr", walk<'a', 'd', 'a', 'd'>);
    register_subr1("caddar", walk<'a', 'd', 'd', 'a'>);
    register_subr1("cadddr", walk<'a', 'd', 'd', 'd'>);
    register_subr1("cdaaar", walk<'d', 'a', 'a', 'a'>);
    register_subr1("cdaadr", walk<'d', 'a', 'a', 'd'>);
    register_subr1("cdadar", walk<'d', 'a', 'd', 'a'>);
    register_subr1("cdaddr", walk<'d', 'a', 'd', 'd'>);
    register_subr1("cddaar", walk<'d', 'd', 'a', 'a'>);
    register_subr1("cddadr", walk<'d', 'd', 'a', 'd'>);
    register_subr1("cdddar", walk<'d', 'd', 'd', 'a'>);
    register_subr1("cddddr", walk<'d', 'd', 'd', 'd'>);
    register_subr1("first", car_safe);
    register_subr1("second", walk<'a', 'd'>);
    register_subr1("third", nth_element<2>);
    register_subr1("fourth", nth_element<3>);
    register_subr1("fifth", nth_element<4>);
    register_subr1("sixth", nth_element<5>);
    register_subr1("seventh", nth_element<6>);
    register_subr1("eighth", nth_element<7>);
    register_subr1("ninth", nth_element<8>);
    register_subr1("tenth", nth_element<9>);
    register_subr2("set-car!", p_set_car);
    register_subr2("set-first!", p_set_car);
    register_subr2("set-cdr!", p_set_cdr);
    register_subr2("set-second!", set_nth<1>);
    register_subr2("set-third!", set_nth<2>);
    register_subr2("set-fourth!", set_nth<3>);
    register_subr2("set-fifth!", set_nth<4>);
    register_subr2("set-sixth!", set_nth<5>);
    register_subr2("set-seventh!", set_nth<6>);
    register_subr2("set-eighth!", set_nth<7>);
    register_subr2("set-ninth!", set_nth<8>);
    register_subr2("set-tenth!", set_nth<9>);
    register_subr1("length", p_length);
    register_subr1("last", list_last);
    register_subr1("last-pair", p_last_pair);
    register_subr1("butlast", p_butlast);
    register_subr2("list-tail", p_list_tail);
    register_subr2("list-ref", p_list_ref);
    register_subr2("reversed-ref", p_reversed_ref);
    register_subr3("subseq", p_subseq);
    register_subr1("reverse", p_reverse);
    register_subr1("reverse!", list_reverse_in_place);
    register_subr1("copy-list", p_copy_list);
    register_subr1("copy-tree", p_copy_tree);
    register_subr1("transpose", p_transpose);
    register_subr1("transpose!", p_transpose_in_place);
    register_subr3("change-rank!", p_change_rank);
}

}  // namespace tolvar
