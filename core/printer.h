// The printer: the text of any value, one character at a time through
// output_char to the current output channel, in three forms:
// - human (princ, prin, string): strings and symbols as their bare characters;
// - data (write, format): numbers, logical variables, quoted strings, escaped
//   symbols and lists of them, every other value refused with error 2;
// - display (display, displ): the human form with strings quoted and symbols
//   escaped.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

enum PrintForm : int {
    PRINT_HUMAN = 0,
    PRINT_DATA = 1,
    PRINT_DISPLAY = 2,
};

void print_value(Value v, PrintForm form = PRINT_HUMAN);
inline void write_value(Value v) { print_value(v, PRINT_DATA); }
inline void display_value(Value v) { print_value(v, PRINT_DISPLAY); }

// Literal text.
void print_c_string(const char* text);
// Formats into a 128-byte buffer, cut there, and writes the result.
void print_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// How names are written: none, string escaping (before " and \) or symbol
// escaping (also before every character that would not read back as part of
// a symbol, the colon excepted). None between printing calls.
enum EscapeMode : uint32_t {
    ESCAPE_NONE = 0,
    ESCAPE_STRING = 0x07000000,
    ESCAPE_SYMBOL = 0x08000000,
};
extern uint32_t escape_mode;

// Sets the escape mode for a scope and sets it back to none after, also when
// an exit passes.
class EscapeScope {
public:
    explicit EscapeScope(uint32_t mode) { escape_mode = mode; }
    ~EscapeScope() { escape_mode = ESCAPE_NONE; }
    EscapeScope(const EscapeScope&) = delete;
    EscapeScope& operator=(const EscapeScope&) = delete;
};

// The characters of a string or of a symbol's name, escaped by the mode in
// force.
void print_name(Value string_or_symbol);

// Printers of pointer values by kind, for an address that is not 0; a
// module that knows a kind better installs its own.
using PointerPrinter = void (*)(Value pointer, const char* kind_name);
extern PointerPrinter pointer_printers[PK_COUNT];
void print_generic_pointer(Value pointer, const char* kind_name);

// Set while an instance prints itself.
extern bool instance_printing;
// The selector an instance is asked for its text.
extern Value sym_print_self;

// The print tables' entries for the instance and class tags: the forms of
// the object system (library_services.h). The no-object word prints
// #<class TOLVAR> and the special-form keywords #<keyword> whatever.
void print_instance_value(Value instance);
void print_class_value(Value klass);

// The forms of the callables and of pointer values.
void print_function(Value function);
void print_predicate(Value predicate);
void print_primitive(Value primitive);
void print_pointer(Value pointer);

}  // namespace tolvar
