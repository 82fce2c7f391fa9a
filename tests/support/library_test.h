// A fixture for the library's native tests: the zones and every module
// registered, calls of registered primitives by name, and a small writer of
// values for expectations.
#pragma once

#include <string>

#include "core/eval.h"
#include "core/number_text.h"
#include "core/reals.h"
#include "core/registration.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "library/lists.h"
#include "tests/support/test_support.h"

namespace tolvar::test {

class LibraryTest : public BootedTest {
protected:
    void TearDown() override {
        decimal_mark = '.';
        BootedTest::TearDown();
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
