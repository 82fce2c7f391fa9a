// format. The primitive is variadic with its arguments in reverse order:
// below the end of the vector lie the destination, the control string and
// then the format arguments in the order they were written, so the argument
// pointer walks down from the control string toward the vector's base.
//
// The directive being processed is described by format_state, filled by the
// prefix parser. It, the string buffer of a call writing into a string, and
// the base of the current argument vector are globals that every call saves
// and puts back on every way out, a throw included: a format run while
// another prints an argument leaves the outer one as it found it.
#include "library/format.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/frames.h"
#include "core/number_text.h"
#include "core/printer.h"
#include "core/reals.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/streams.h"
#include "core/string_output.h"
#include "core/strings.h"
#include "core/value_text.h"
#include "library/modules.h"

namespace tolvar {

static Handle no_string_resource(int16_t) { return 0; }
static void no_indexed_string(uint8_t* out, int16_t, int16_t) { out[0] = 0; }
FormatResources format_resources = {no_string_resource, no_indexed_string};

enum ParameterKind : uint16_t { ABSENT = 0, NUMBER = 1, CHARACTER = 2 };
constexpr int PARAMETERS = 7;

struct FormatState {
    uint16_t colon;
    uint16_t at;
    uint16_t kind[PARAMETERS];
    int32_t value[PARAMETERS];
};

static FormatState format_state;
static StringOutputBuffer* format_string_buffer = nullptr;
static Value* format_args_base = nullptr;

class SavedFormatGlobals {
public:
    SavedFormatGlobals() : state_(format_state), buffer_(format_string_buffer), base_(format_args_base) {}
    ~SavedFormatGlobals() {
        format_state = state_;
        format_string_buffer = buffer_;
        format_args_base = base_;
    }
    SavedFormatGlobals(const SavedFormatGlobals&) = delete;
    SavedFormatGlobals& operator=(const SavedFormatGlobals&) = delete;

private:
    FormatState state_;
    StringOutputBuffer* buffer_;
    Value* base_;
};

[[noreturn]] static void format_error() { raise_error(ERR_TYPE, nil); }

static bool given(int k) { return format_state.kind[k] != ABSENT; }
static int32_t count_parameter(int32_t absent) { return given(0) ? format_state.value[0] : absent; }

// A character that may follow a prefix element; any other raises error 2
// with its code.
static void check_format_char(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c != 0 && std::strchr(",:@#*%[;]", c))) return;
    raise_error(ERR_TYPE, make_fixnum(c));
}

static void repeat_char(uint8_t c, int32_t times) {
    for (int32_t i = 0; i < times; ++i) output_char(c);
}

// The text padded to the width of parameter 0, with the pad character of
// parameter 3 (a blank when absent), before the text with the at flag and
// after it otherwise. A text longer than the width is written whole.
template <typename Write>
static void format_pad(uint32_t length, Write write) {
    int16_t pad = static_cast<int16_t>(format_state.value[0] - static_cast<int32_t>(length));
    uint8_t c = given(3) ? static_cast<uint8_t>(format_state.value[3]) : ' ';
    if (format_state.at) repeat_char(c, pad);
    write();
    if (!format_state.at) repeat_char(c, pad);
}

static void format_text(const char* text) {
    if (given(0)) format_pad(static_cast<uint32_t>(std::strlen(text)), [text] { print_c_string(text); });
    else print_c_string(text);
}

static void format_display(Value v) {
    if (!given(0)) {
        flush_output_buffer();
        print_value(v, PRINT_HUMAN);
        return;
    }
    RootedValue text(printed_value_to_string(v));
    format_pad(string_length(text), [&text] { print_value(text, PRINT_HUMAN); });
}

// Past this many decimals the digits of a double are all zeros: they are
// written without being converted.
constexpr int32_t CONVERTED_DECIMALS = 1100;

static std::string printf_text(const char* conversion, int32_t precision, double d) {
    int n = std::snprintf(nullptr, 0, conversion, static_cast<int>(precision), d);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, conversion, static_cast<int>(precision), d);
    return text;
}

// %g with 6 digits, or %f with the decimals of parameter 1. A width only
// ever adds blanks around the number, which the text then loses, so it is
// not passed on.
static void format_real(Value v) {
    double d = number_to_double(v);
    int32_t decimals = given(1) ? format_state.value[1] : -1;
    int32_t converted = decimals > CONVERTED_DECIMALS ? CONVERTED_DECIMALS : decimals;
    std::string text = given(1) ? printf_text("%.*f", converted, d) : printf_text("%.*g", 6, d);
    bool has_point = false;
    for (char& c : text) {
        if (c == '.') {
            c = decimal_mark;
            has_point = true;
        }
    }
    print_c_string(text.c_str());
    if (has_point) repeat_char('0', decimals - converted);
}

static void format_hex(Value v) {
    uint32_t n = tag_of(v) == T_ULONG ? cell_data_word(v) : static_cast<uint32_t>(value_to_long(v));
    char text[16];
    std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(n));
    format_text(text);
}

// One call's walk over its control string and its arguments.
class FormatCall {
public:
    FormatCall(Value control, Value* control_word)
        : control_(control), length_(string_length(control)), first_(control_word), arg_(control_word) {}

    void run();

private:
    // The control string is read through its value every time: anything
    // that writes or prints may move its body.
    uint8_t at(uint32_t i) const { return i < length_ ? static_cast<uint8_t>(string_chars(control_)[i]) : 0; }

    Value next_argument() {
        if (arg_ == format_args_base) format_error();
        return *--arg_;
    }
    uint32_t parse_format_prefix(uint32_t position);
    void directive(uint8_t c);
    void previous_argument_plural();
    void move_argument_pointer();
    void format_resource_string(Value id);

    enum Separator { CLAUSE, DEFAULT_CLAUSE, CLOSE };
    Separator scan_separator();
    void skip_to_close();
    void open_bracket();

    RootedValue control_;
    uint32_t length_;
    uint32_t position_ = 0;
    Value* first_;  // the control string's word: the first argument lies below it
    Value* arg_;    // the word last taken
    bool in_bracket_ = false;
};

uint32_t FormatCall::parse_format_prefix(uint32_t p) {
    uint32_t start = p;
    format_state = FormatState{};
    int k = 0;
    auto set = [&k](uint16_t kind, int32_t value) {
        format_state.kind[k] = kind;
        format_state.value[k] = value;
    };
    while (k < PARAMETERS && p < length_) {
        uint8_t c = at(p);
        if (c >= '0' && c <= '9') {
            int64_t n = 0;
            for (; at(p) >= '0' && at(p) <= '9'; ++p) {
                n = n * 10 + (at(p) - '0');
                if (n > INT32_MAX) n = INT32_MAX;
            }
            set(NUMBER, static_cast<int32_t>(n));
            check_format_char(at(p));
        } else if (c == ':' || c == '@') {
            (c == ':' ? format_state.colon : format_state.at) = 1;
            check_format_char(at(++p));
        } else if (c == ',') {
            ++k;
            ++p;
        } else if (c == 'v' || c == 'V') {
            set(NUMBER, fixnum_payload(next_argument()));
            check_format_char(at(++p));
        } else if (c == '#') {
            set(NUMBER, static_cast<int32_t>(arg_ - format_args_base));
            ++p;
        } else if (c == '\'') {
            if (p + 1 >= length_) format_error();
            set(CHARACTER, at(p + 1));
            p += 2;
            check_format_char(at(p));
        } else {
            break;
        }
    }
    return p - start;
}

void FormatCall::run() {
    while (position_ < length_) {
        uint8_t c = at(position_++);
        if (c != '~') {
            output_char(c);
            continue;
        }
        position_ += parse_format_prefix(position_);
        if (position_ >= length_) format_error();
        directive(at(position_++));
    }
}

// ~p: "s" unless the argument is the integer 0 or 1; with the colon flag
// the argument used last is looked at again.
void FormatCall::previous_argument_plural() {
    Value v;
    if (format_state.colon) {
        if (arg_ == first_) format_error();
        v = *arg_;
    } else {
        v = next_argument();
    }
    if (v != make_fixnum(0) && v != make_fixnum(1)) output_char('s');
}

// ~*: with the at flag from the first argument again (an absent count then
// 0, else 1); forward by the count, or back with the colon flag.
void FormatCall::move_argument_pointer() {
    if (format_state.at) arg_ = first_;
    int32_t n = count_parameter(format_state.at ? 0 : 1);
    if (n < 0) format_error();
    if (!format_state.colon) {
        if (n > arg_ - format_args_base) format_error();
        arg_ -= n;
    } else {
        if (n > first_ - arg_) format_error();
        arg_ += n;
    }
}

// ~i: the STR resource of that id, or with the colon flag string n of the
// STR# resource (n the next argument).
void FormatCall::format_resource_string(Value id_value) {
    int16_t id = static_cast<int16_t>(fixnum_payload(id_value));
    uint8_t text[257];
    if (format_state.colon) {
        int16_t index = static_cast<int16_t>(fixnum_payload(next_argument()));
        format_resources.get_ind_string(text, id, index);
    } else {
        Handle h = format_resources.get_string(id);
        HandleLock lock(h);
        int32_t size = GetHandleSize(h);
        // The length byte is believed only as far as the resource's data.
        uint32_t n = size < 1 ? 0 : lock.bytes()[0];
        if (static_cast<int32_t>(n) > size - 1) n = size < 1 ? 0 : static_cast<uint32_t>(size - 1);
        text[0] = static_cast<uint8_t>(n);
        std::memcpy(text + 1, lock.bytes() + 1, n);
    }
    text[1 + text[0]] = 0;
    format_text(p2cstr(reinterpret_cast<char*>(text)));
}

// The next ~; (or ~:;) or ~] after the position, which moves past it; a
// scan that runs off the control string raises error 2.
FormatCall::Separator FormatCall::scan_separator() {
    for (uint32_t j = position_; j < length_; ++j) {
        if (at(j) != '~') continue;
        uint8_t c = at(j + 1);
        if (c == ';' || c == ']') {
            position_ = j + 2;
            return c == ';' ? CLAUSE : CLOSE;
        }
        if (c == ':' && at(j + 2) == ';') {
            position_ = j + 3;
            return DEFAULT_CLAUSE;
        }
    }
    format_error();
}

void FormatCall::skip_to_close() {
    while (scan_separator() != CLOSE) {
    }
    in_bracket_ = false;
}

void FormatCall::open_bracket() {
    if (in_bracket_) format_error();
    in_bracket_ = true;
    if (format_state.colon) {
        // True: the first clause is skipped; it must end in a separator.
        if (next_argument() != nil && scan_separator() == CLOSE) format_error();
        return;
    }
    if (format_state.at) {
        if (arg_ == format_args_base) format_error();
        if (arg_[-1] != nil) return;  // left for the clause's own directives
        --arg_;
        skip_to_close();
        return;
    }
    int32_t index = given(0) ? format_state.value[0] : static_cast<int16_t>(next_argument() & 0xFFFF);
    while (index > 0) {
        switch (scan_separator()) {
        case CLAUSE: --index; break;
        case DEFAULT_CLAUSE: index = 0; break;
        case CLOSE: format_error();
        }
    }
}

void FormatCall::directive(uint8_t c) {
    switch (c) {
    case 'a': format_display(next_argument()); break;
    case 'c': repeat_char(static_cast<uint8_t>(next_argument()), count_parameter(1)); break;
    case 'f': format_real(next_argument()); break;
    case 'i': format_resource_string(next_argument()); break;
    case 'p': previous_argument_plural(); break;
    case 'w': write_value(next_argument()); break;
    case 'x': format_hex(next_argument()); break;
    case 'y': display_value(next_argument()); break;
    case '*': move_argument_pointer(); break;
    case '%': repeat_char(13, count_parameter(1)); break;
    case 't': repeat_char(9, count_parameter(1)); break;
    case '.': output_char(static_cast<uint8_t>(decimal_mark)); break;
    case '[': open_bracket(); break;
    case ';':
        // The end of the clause being processed: on past the bracket.
        if (!in_bracket_) format_error();
        skip_to_close();
        break;
    case ']':
        if (!in_bracket_) format_error();
        in_bracket_ = false;
        break;
    default: format_error();
    }
}

static Value p_format(Value* args) {
    SavedFormatGlobals saved;
    format_args_base = args;
    Value* end = args;
    while (*end != end_marker) ++end;
    if (end - args < 2) format_error();
    Value destination = end[-1];
    flush_output_buffer();
    StringOutputBuffer buffer;
    OutputFrame frame;
    frame.link();
    if (destination == t_object) {
        format_string_buffer = &buffer;
        buffer.count = 0;
        output_function = put_char_to_string_buffer;
        output_state = nil;
        output_target = reinterpret_cast<uint32_t>(format_string_buffer);
    } else {
        select_output_stream(destination);
    }
    FormatCall call(value_to_string(end[-2]), end - 2);
    call.run();
    flush_output_buffer();
    return destination == t_object ? flush_string_chunk(buffer) : t_object;
}

void format_module_init() { register_subr_rest0("format", p_format, DESC_REVERSE); }

}  // namespace tolvar
