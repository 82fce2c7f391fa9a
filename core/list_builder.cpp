#include "core/list_builder.h"

#include "core/memory.h"

namespace tolvar {

void ListBuilder::add(Value v) {
    Value pair = cons(v, nil);
    if (last_ == nil) head_ = pair;
    else set_cdr_raw(last_, pair);
    last_ = pair;
}

void ListBuilder::finish(Value tail) {
    if (last_ == nil) head_ = tail;
    else set_cdr_raw(last_, tail);
}

Value last_pair_of(Value v) {
    if (!is_pair(v)) return v;
    while (is_pair(cdr(v))) v = cdr(v);
    return v;
}

Value nconc2(Value a, Value b) {
    if (a == nil) return b;
    Value last = last_pair_of(a);
    if (is_pair(last)) set_cdr_raw(last, b);
    return a;
}

Value copy_list(Value list) {
    ListBuilder copy;
    for (; is_pair(list); list = cdr(list)) copy.add(car(list));
    copy.finish(list);
    return copy.list();
}

}  // namespace tolvar
