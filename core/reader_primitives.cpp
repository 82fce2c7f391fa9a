// The reader's primitives and its module initialisation.
#include <string>

#include "core/collector.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/modules.h"
#include "core/number_text.h"
#include "core/reader_syntax.h"
#include "core/registration.h"
#include "core/strings.h"
#include "core/symbols.h"

namespace tolvar {

// Selects the stream inside the frame and, for the listener's source, waits
// until it has input.
static void enter_stream(ReaderFrame& frame, Value stream) {
    select_input_stream(stream);
    frame.link();
    if (input_function == editgetc) edit_wait();
}

static Value p_read(Value stream) {
    ReaderFrame frame;
    enter_stream(frame, stream);
    Value datum = read_top_level();
    return datum == TOKEN_END || datum == TOKEN_SKIPPED ? nil : datum;
}

static Value p_readline(Value stream) {
    ReaderFrame frame;
    enter_stream(frame, stream);
    std::string line;
    bool too_long = false;
    for (uint32_t c = input_char(); c != END_OF_INPUT && c != '\r'; c = input_char()) {
        if (c == '\n') continue;
        if (line.size() < MAX_STRING_LENGTH) line.push_back(static_cast<char>(c));
        else too_long = true;
    }
    if (too_long) raise_error(ERR_TYPE, nil);
    if (line.empty()) return shared_empty_string;
    return make_string_from_bytes(line.data(), static_cast<uint32_t>(line.size()));
}

static Value p_readch(Value stream) {
    ReaderFrame frame;
    enter_stream(frame, stream);
    return make_fixnum(static_cast<int32_t>(input_char()));
}

// The source of parse: the characters of a string, whose address is taken
// from the value for every character (the body may move) and which ends at
// its terminator whatever the length said.
struct StringSource {
    uint16_t length;
    uint16_t position;
    Value string;
};

static uint32_t string_source_getc(uint32_t word) {
    StringSource* s = reinterpret_cast<StringSource*>(word);
    if (s->position >= s->length) return END_OF_INPUT;
    uint8_t c = static_cast<uint8_t>(string_chars(s->string)[s->position]);
    if (c == 0) return END_OF_INPUT;
    ++s->position;
    return c;
}

static Value p_parse(Value string) {
    if (!is_string(string)) raise_error(ERR_TYPE, string);
    StringSource source{static_cast<uint16_t>(string_length(string)), 0, string};
    // The string is a source of its own: the lookahead of the reading it
    // may be called from is given back.
    struct SavedLookahead {
        uint32_t c = reader_lookahead;
        ~SavedLookahead() { reader_lookahead = c; }
    } saved;
    ReaderFrame frame;
    input_function = string_source_getc;
    input_state = reinterpret_cast<uint32_t>(&source);
    input_object = nil;
    frame.link();
    return read_list(true, TOKEN_CLOSE);
}

static Value p_read_delimited_list(Value end_allowed, Value closing) {
    Value code = is_fixnum(closing) ? static_cast<Value>(fixnum_payload(closing)) : closing;
    if (code != TOKEN_CLOSE && code != TOKEN_CLOSE_BRACE) raise_error(ERR_TYPE, closing);
    return read_list(is_true_value(end_allowed), code);
}

class DecimalMarkScope {
public:
    explicit DecimalMarkScope(char mark) : saved_(decimal_mark) { decimal_mark = mark; }
    ~DecimalMarkScope() { decimal_mark = saved_; }
    DecimalMarkScope(const DecimalMarkScope&) = delete;
    DecimalMarkScope& operator=(const DecimalMarkScope&) = delete;

private:
    char saved_;
};

static char character_argument(Value v) {
    if (!is_fixnum(v) && tag_of(v) != T_LONG) raise_error(ERR_TYPE, v);
    return static_cast<char>(value_to_long(v));
}

static Value p_with_dot_mark(Value character, Value function) {
    DecimalMarkScope scope(character_argument(character));
    return apply_value(function);
}

static Value p_symbol_to_keyword(Value v) {
    if (tag_of(v) == T_VARIABLE) v = cdr(v);
    if (!is_symbol(v)) raise_error(ERR_TYPE, v);
    return symbol_to_keyword(v);
}

static Value p_keyword_to_symbol(Value v) {
    if (!is_symbol(v)) raise_error(ERR_TYPE, v);
    return keyword_to_symbol(v);
}

static Value p_genvarlog(Value name) {
    if (!is_symbol(name)) raise_error(ERR_TYPE, name);
    return make_logical_variable(name);
}

// The functions of the macro and dispatch tables live as long as the tables
// hold them.
static void mark_reader_tables() {
    for (Value v : reader_macro_table) gc_mark(v);
    for (Value v : reader_dispatch_table) gc_mark(v);
}

void reader_module_init() {
    reset_reader_tables();
    add_root_marker(mark_reader_tables);
    reader_lookahead = ' ';
    define_reader_macros();
    define_global("read-proc", no_value);
    define_global("Machine", no_value);
    define_global("ibm", no_value);
    define_global("mac", no_value);
    define_global("terminal-in", nil);
    register_subr1("read", p_read);
    register_subr1("readline", p_readline);
    register_subr1("readch", p_readch);
    register_subr1("parse", p_parse);
    register_subr_marked2("read-delimited-list", p_read_delimited_list);
    register_subr2("with-dot-mark", p_with_dot_mark);
    register_subr_marked1("symbol->keyword", p_symbol_to_keyword);
    register_subr_marked1("keyword->symbol", p_keyword_to_symbol);
    register_subr_marked1("genvarlog", p_genvarlog);
    register_reader_table_primitives();
}

}  // namespace tolvar
