// A fixture for the library's native tests: the zones, the boot
// initialisation (every module registered), calls of registered primitives
// by name, and a small writer of values for expectations.
#pragma once

#include <string>

#include "core/boot.h"
#include "core/eval.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "library/lists.h"
#include "library/number_text.h"
#include "library/reals.h"
#include "library/strings.h"
#include "tests/support/test_support.h"

namespace tolvar::test {

// Applies a primitive to an argument vector as the evaluator does (mode 2):
// missing fixed arguments are nil, the rest go to the lisp stack closed by
// end_marker.
inline Value call_primitive_from_vector(Value f, uint32_t arguments, uint32_t mode, Value form) {
    if (tag_of(f) != T_PRIMITIVE || mode != ARGS_VECTOR) raise_error(ERR_NOT_A_FUNCTION, form == nil ? f : form);
    const Value* v = reinterpret_cast<const Value*>(arguments);
    uint32_t descriptor = primitive_descriptor(f);
    uint32_t n = descriptor & DESC_COUNT_MASK;
    Value a[8] = {nil, nil, nil, nil, nil, nil, nil, nil};
    for (uint32_t i = 0; i < n; ++i) {
        if (*v != end_marker) a[i] = *v++;
    }
    void* fn = primitive_function(f);
    Value* saved_top = lisp_stack_top;
    Value* rest = lisp_stack_top;
    push_argument_vector(v);
    Value result;
    if (descriptor & DESC_VARIADIC) {
        switch (n) {
        case 0: result = reinterpret_cast<SubrRest0>(fn)(rest); break;
        case 1: result = reinterpret_cast<SubrRest1>(fn)(a[0], rest); break;
        default: result = reinterpret_cast<SubrRest2>(fn)(a[0], a[1], rest); break;
        }
    } else {
        switch (n) {
        case 0: result = reinterpret_cast<Subr0>(fn)(); break;
        case 1: result = reinterpret_cast<Subr1>(fn)(a[0]); break;
        case 2: result = reinterpret_cast<Subr2>(fn)(a[0], a[1]); break;
        case 3: result = reinterpret_cast<Subr3>(fn)(a[0], a[1], a[2]); break;
        default: result = reinterpret_cast<Subr4>(fn)(a[0], a[1], a[2], a[3]); break;
        }
    }
    lisp_stack_top = saved_top;
    return result;
}

class LibraryTest : public ZonesTest {
protected:
    void SetUp() override {
        ZonesTest::SetUp();
        saved_handler_ = apply_table[T_PRIMITIVE];
        apply_table[T_PRIMITIVE] = call_primitive_from_vector;
        boot_init();
    }
    void TearDown() override {
        apply_table[T_PRIMITIVE] = saved_handler_;
        decimal_mark = '.';
        ZonesTest::TearDown();
    }

    static Value sym(const char* name) { return intern_copy(name, no_value); }
    static Value global(const char* name) { return symbol_global_value(sym(name)); }
    static Value str(const char* text) { return make_string_from_c(text); }
    static Value num(int32_t n) { return long_to_value(n); }
    static Value unsigned_long(uint32_t n) { return make_box(T_ULONG, RAW_WORD_HEADER, n); }
    static Value real(double d) { return make_float(d); }
    template <typename... A> static Value list(A... values) { return list_from_args(static_cast<Value>(values)...); }
    template <typename... A> static Value call(const char* name, A... args) {
        return apply_value(global(name), static_cast<Value>(args)...);
    }

    // Integers plain, longs with an L, unsigned-longs with a U, reals with
    // their text and an R, strings in quotes, nil as "nil".
    static std::string show(Value v) {
        char buffer[40];
        switch (tag_of(v)) {
        case T_INTEGER: integer_to_text(fixnum_payload(v), buffer); return buffer;
        case T_LONG: integer_to_text(cell_data_int(v), buffer); return std::string(buffer) + "L";
        case T_ULONG: unsigned_to_text(cell_data_word(v), buffer); return std::string(buffer) + "U";
        case T_REAL: real_to_text(real_value(v), buffer); return std::string(buffer) + "R";
        case T_STRING: return "\"" + std::string(string_chars(v)) + "\"";
        case T_SYMBOL: return symbol_name(v);
        case T_NO_VALUE: return "#no-value";
        case T_LIST: {
            if (v == nil) return "nil";
            std::string s = "(";
            for (;;) {
                s += show(car(v));
                v = cdr(v);
                if (!is_pair(v)) break;
                s += " ";
            }
            if (v != nil) s += " . " + show(v);
            return s + ")";
        }
        default: return "#<tag " + std::to_string(tag_of(v)) + ">";
        }
    }

private:
    ApplyHandler saved_handler_ = nullptr;
};

// The same with room for large lists and strings: 200,000 cells and a
// heap of 1,000,000 bytes.
class RoomyLibraryTest : public LibraryTest {
protected:
    MemoryProfile profile() override {
        MemoryProfile p = small_profile();
        p.cells = 200000;
        p.heap_bytes = 1000000;
        return p;
    }
    uint32_t total_bytes() override { return 8u << 20; }
};

}  // namespace tolvar::test
