// The vector primitives: making, testing, indexing, converting and
// copying vectors. Every primitive given another kind of value where a
// vector belongs raises error 2 with it.
#include "core/errors.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/vectors.h"
#include "library/lists.h"
#include "library/modules.h"

namespace tolvar {

static Value check_vector(Value v) {
    if (!is_vector(v)) raise_error(ERR_TYPE, v);
    return v;
}

static Value p_vector(Value* rest) {
    int32_t n = 0;
    while (rest[n] != end_marker) ++n;
    Value v = make_vector(n, nil);
    for (int32_t i = 0; i < n; ++i) set_vector_element(v, static_cast<uint32_t>(i), rest[i]);
    return v;
}

// The count is judged whole, before any narrowing: no size ever wraps.
static Value p_make_vector(Value n, Value fill) {
    int32_t count = value_to_long(n);
    if (count < 0 || count > MAX_VECTOR_ELEMENTS) raise_error(ERR_TYPE, n);
    return make_vector(count, fill);
}

static Value p_vector_p(Value v) { return truth(is_vector(v)); }
static Value p_vector_length(Value v) { return make_fixnum(static_cast<int32_t>(vector_length(check_vector(v)))); }

static Value p_vector_ref(Value v, Value index) {
    check_vector(v);
    uint32_t i = value_to_ushort(index);
    if (i >= vector_length(v)) raise_error(ERR_TYPE, index);
    return vector_element(v, i);
}

static Value p_vector_set(Value v, Value index, Value value) {
    check_vector(v);
    uint32_t i = value_to_ulong(index);
    if (i >= vector_length(v)) raise_error(ERR_TYPE, index);
    set_vector_element(v, i, value);
    return value;
}

static Value p_list_to_vector(Value list) {
    if (tag_of(list) != T_LIST) raise_error(ERR_TYPE, list);
    return list_to_vector(list);
}

static Value p_vector_to_list(Value v) {
    check_vector(v);
    ListBuilder elements;
    // The body is found again from the value after every cons.
    for (uint32_t i = 0; i < vector_length(v); ++i) elements.add(vector_element(v, i));
    return elements.list();
}

static Value p_copy_vector(Value v) {
    check_vector(v);
    uint32_t n = vector_length(v);
    Value copy = make_vector(static_cast<int32_t>(n), nil);
    // Read after the allocation, which may have moved the source.
    std::memcpy(vector_elements(copy), vector_elements(v), 4 * n);
    return copy;
}

void vectors_module_init() {
    register_subr_rest0("vector", p_vector);
    register_subr2("make-vector", p_make_vector);
    register_subr1("vector?", p_vector_p);
    register_subr1("vector-length", p_vector_length);
    register_subr2("vector-ref", p_vector_ref);
    register_subr3("vector-set!", p_vector_set);
    register_subr1("list->vector", p_list_to_vector);
    register_subr1("vector->list", p_vector_to_list);
    register_subr1("copy-vector", p_copy_vector);
}

}  // namespace tolvar
