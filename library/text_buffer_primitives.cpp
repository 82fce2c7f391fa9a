// The primitives of the text-buffer utilities. Buffers follow the rule of
// BufferPointer; integer arguments are read as their signed 24-bit payload.
#include <cstring>

#include "core/buffer_pointer.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "library/character_sets.h"
#include "library/modules.h"
#include "core/strings.h"
#include "library/symbolic_search.h"
#include "library/text_buffer.h"
#include "core/value_text.h"

namespace tolvar {

namespace {

int32_t integer_argument(Value v) { return fixnum_payload(v); }

// A position of a text of length bytes: 0 to length, else error 2.
int32_t position_argument(Value v, int32_t length) {
    int32_t p = integer_argument(v);
    if (p < 0 || p > length) raise_error(ERR_TYPE, v);
    return p;
}

// The bytes [0, length) of a buffer argument.
struct TextArgument {
    TextArgument(Value buffer, Value length_value) : pointer(buffer), length(integer_argument(length_value)) {
        bytes = pointer.through(length, length_value);
    }
    BufferPointer pointer;
    int32_t length;
    uint8_t* bytes;
};

Value p_search_symbolic(Value patterns, Value buffer, Value length, Value from, Value to, Value top_level_only) {
    TextArgument arg(buffer, length);
    SourceText text(arg.bytes, static_cast<uint32_t>(arg.length));
    TextSpan span{position_argument(from, arg.length), position_argument(to, arg.length)};
    return search_symbolic(text, patterns, span, is_true_value(top_level_only));
}

Value p_unify_expr(Value pattern, Value buffer, Value length, Value start, Value end) {
    TextArgument arg(buffer, length);
    SourceText text(arg.bytes, static_cast<uint32_t>(arg.length));
    TextSpan span{position_argument(start, arg.length), position_argument(end, arg.length)};
    return unify_expression(text, pattern, span);
}

Value p_buffer_get_string(Value buffer, Value, Value from_value, Value to_value) {
    int32_t from = integer_argument(from_value), to = integer_argument(to_value);
    if (from > to) std::swap(from, to);
    int32_t count = to - from;
    if (count > static_cast<int32_t>(MAX_MADE_STRING)) raise_error(ERR_TYPE, make_fixnum(count));
    if (from < 0) raise_error(ERR_TYPE, from == integer_argument(from_value) ? from_value : to_value);
    BufferPointer pointer(buffer);
    pointer.through(to, to == integer_argument(to_value) ? to_value : from_value);
    ensure_string_space(static_cast<uint32_t>(count));
    std::memcpy(heap_top, pointer.bytes() + from, static_cast<size_t>(count));  // after the room is made
    heap_top[count] = 0;
    return count == 0 ? shared_empty_string : commit_string_at_top();
}

Value p_remove_cr_lf(Value buffer, Value length) {
    TextArgument arg(buffer, length);
    int32_t kept = 0;
    for (int32_t i = 0; i < arg.length; ++i) {
        if (arg.bytes[i] != '\n') arg.bytes[kept++] = arg.bytes[i];
    }
    return make_fixnum(kept);
}

// Grows the text in place, CR becoming CR LF. The unmappable bytes are
// found before anything is written, so a text that cannot be converted is
// left as it was; the answer then names the last of them.
Value p_mac_to_ibm(Value buffer, Value size_value, Value length_value, Value keep_controls) {
    TextArgument arg(buffer, length_value);
    int32_t size = integer_argument(size_value);
    arg.pointer.through(size, size_value);
    uint8_t* b = arg.bytes;
    int32_t n = arg.length;
    bool keep = is_true_value(keep_controls);
    if (std::memchr(b, '\n', static_cast<size_t>(n))) return length_value;
    int32_t crs = 0;
    int32_t unmapped = -1;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t c = b[i];
        if (c == '\r') ++crs;
        else if (!(keep && c < 32) && mac_to_windows_table[c] == 0) unmapped = c;
    }
    int32_t grown = n + crs;
    if (grown > size) return nil;
    if (unmapped >= 0) return cons(make_fixnum(unmapped), nil);
    for (int32_t from = n - 1, to = grown - 1; from >= 0; --from) {
        uint8_t c = b[from];
        if (c == '\r') {
            b[to--] = '\n';
            b[to--] = '\r';
        } else {
            b[to--] = (keep && c < 32) ? c : mac_to_windows_table[c];
        }
    }
    return make_fixnum(grown);
}

Value p_mac_to_ibm_ptr(Value pointer, Value length, Value escapes) {
    TextArgument arg(pointer, length);
    int32_t first = translate_bytes(arg.bytes, static_cast<uint32_t>(arg.length), is_true_value(escapes),
                                    mac_to_windows_table);
    return first < 0 ? nil : make_fixnum(first);
}

// value_to_text of the value through the table as a new string, or nil
// when a byte has no equivalent.
Value translated_string(Value v, const uint8_t table[256]) {
    char* text = value_to_text(v);
    size_t n = std::strlen(text);
    if (translate_bytes(reinterpret_cast<uint8_t*>(text), static_cast<uint32_t>(n), false, table) >= 0) return nil;
    return n == 0 ? shared_empty_string : make_string_from_zone(text);
}

Value p_mac_to_ibm_string(Value v) { return translated_string(v, mac_to_windows_table); }
Value p_ibm_to_mac_string(Value v) { return translated_string(v, windows_to_mac_table); }

// Converts forwards in place; CR LF (and LF CR) become CR, a lone LF a CR;
// a byte without equivalent becomes 0.
Value p_ibm_to_mac(Value buffer, Value, Value length) {
    TextArgument arg(buffer, length);
    uint8_t* b = arg.bytes;
    int32_t n = arg.length;
    int32_t written = 0;
    uint8_t before = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t c = b[i];
        if (c == '\n') {
            bool paired = (i > 0 && before == '\r') || (i + 1 < n && b[i + 1] == '\r');
            if (!paired) b[written++] = '\r';
        } else {
            b[written++] = windows_to_mac_table[c];
        }
        before = c;
    }
    return make_fixnum(written);
}

Value p_iso_to_mac(Value buffer, Value, Value length, Value escapes) {
    TextArgument arg(buffer, length);
    int32_t first = translate_bytes(arg.bytes, static_cast<uint32_t>(arg.length), is_true_value(escapes),
                                    iso_to_mac_table);
    return first < 0 ? length : cons(make_fixnum(first), nil);
}

}  // namespace

int32_t text_line_start(const uint8_t* text, int32_t length, int32_t offset) {
    if (offset <= 0) return 0;
    int32_t i = offset < length ? offset : length;
    while (i > 0 && text[i - 1] != '\r' && text[i - 1] != '\n') --i;
    return i;
}

int32_t text_line_end(const uint8_t* text, int32_t length, int32_t offset) {
    for (int32_t i = offset < 0 ? 0 : offset; i < length; ++i) {
        if (text[i] == '\r' || text[i] == '\n') return i;
    }
    return length;
}

// Defines Symbolic-Token, then registers the primitives. ed-line-start and
// ed-line-end are methods of the text control's class (obj-text), which the
// text layer registers on that class over text_line_start and
// text_line_end once the class exists.
void text_buffer_module_init() {
    define_global("Symbolic-Token", cons(nil, nil));
    register_subr_marked6("search-symbolic", p_search_symbolic);
    register_subr_marked5("unify-expr", p_unify_expr);
    register_subr_marked4("buffer-get-string", p_buffer_get_string);
    register_subr_marked2("remove-cr-lf", p_remove_cr_lf);
    register_subr_marked4("mac->ibm", p_mac_to_ibm);
    register_subr_marked3("mac->ibm-ptr", p_mac_to_ibm_ptr);
    register_subr_marked1("mac->ibm-string", p_mac_to_ibm_string);
    register_subr_marked3("ibm->mac", p_ibm_to_mac);
    register_subr_marked1("ibm->mac-string", p_ibm_to_mac_string);
    register_subr_marked4("iso->mac", p_iso_to_mac);
}

}  // namespace tolvar
