// Building language forms in native tests.
#pragma once

#include <initializer_list>

#include "core/memory.h"
#include "core/symbols.h"
#include "core/value.h"

namespace tolvar::test {

inline Value sym(const char* name) { return intern_copy(name, no_value); }
inline Value num(int32_t n) { return long_to_value(n); }
// A fresh, uncompiled variable cell, as the reader makes for _name.
inline Value var(const char* name) { return make_value(T_VARIABLE, payload_of(cons(make_fixnum(0), sym(name)))); }

Value list(std::initializer_list<Value> elements);
Value quoted(Value v);

// Reads the first form of the text and evaluates it.
Value eval_text(const char* text);

}  // namespace tolvar::test
