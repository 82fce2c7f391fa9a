// The string and character primitives. An argument taken as "any" is first
// made a string with value_to_string; a character is an integer holding its
// code. Every result is built at the heap top: room first, then the source
// bodies are read (making room may move them), then the text is committed.
#include <cstring>

#include "core/errors.h"
#include "core/handles.h"
#include "core/number_text.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/string_output.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/value_text.h"
#include "library/characters.h"
#include "library/modules.h"

namespace tolvar {

// The address holds only until something makes room in the heap; take it again after any
// allocation.
static const uint8_t* bytes_of(Value s) { return cell_data_bytes(s); }
static uint8_t low_byte(Value code) { return static_cast<uint8_t>(code & 0xFF); }

// The primitives that take a string or a pointer as it is.
static Value string_argument(Value v) {
    if (!is_string(v)) raise_error(ERR_TYPE, v);
    return v;
}

static uint8_t* address_argument(Value v) {
    // A pointer value whose word is zero is refused like a wrong type, so callers can use the
    // address without a null test.
    if (tag_of(v) != T_POINTER || cell_data_word(v) == 0) raise_error(ERR_TYPE, v);
    return cell_data_bytes(v);
}

// There is no separate character type and no range check: 1000 answers true as well.
static Value p_char_p(Value v) { return truth(is_fixnum(v)); }

// Every argument is made a string and measured once, in order (the first
// piece that takes the total past the limit is the culprit), then the
// pieces are copied side by side into one new string.
static Value p_string_append(Value* args) {
    if (args[0] == end_marker) return shared_empty_string;
    if (args[1] == end_marker) return value_to_string(args[0]);
    // Each piece's string and length on the lisp stack, where the collector
    // sees the string.
    KeepStackTop keep;
    // base is where the pairs of this call begin; keep puts the stack top back when the function
    // ends, which drops them.
    Value* const base = lisp_stack_top;
    uint32_t total = 0;
    for (const Value* p = args; *p != end_marker; ++p) {
        Value piece = value_to_string(*p);
        uint32_t length = string_length(piece);
        if (total + length > MAX_STRING_LENGTH) raise_error(ERR_TYPE, *p);
        total += length;
        push_checked(piece);
        push_checked(make_fixnum(static_cast<int32_t>(length)));
    }
    ensure_string_space(total);
    // The bodies are read after the room is made: making room may move them.
    uint8_t* out = heap_top;
    // Two stack words per piece, the string and then its length. Using the stored length keeps the
    // bytes copied equal to the total the room was made for.
    for (const Value* p = base; p < lisp_stack_top; p += 2) {
        uint32_t length = static_cast<uint32_t>(fixnum_payload(p[1]));
        std::memcpy(out, bytes_of(p[0]), length);
        out += length;
    }
    *out = 0;
    return commit_string_at_top(total);
}

static Value p_char(Value code) {
    ensure_string_space(1);
    // Only the low 8 bits count: 321 stores 65, the same as the code 65.
    heap_top[0] = low_byte(code);
    heap_top[1] = 0;
    return commit_string_at_top();
}

static Value p_copy_string(Value v) { return make_string_from_zone(value_to_text(v)); }

// An empty string answers 0, its closing zero byte.
static Value p_ascii(Value s) { return make_fixnum(bytes_of(string_argument(s))[0]); }

// A fresh copy of the value's text, mapped in place.
static Value mapped_text(Value v, const CharacterTable& table) {
    char* text = value_to_text(v);
    // The walk uses unsigned bytes because a plain char may be signed, and codes from 128 up would
    // then index before the table.
    for (uint8_t* c = reinterpret_cast<uint8_t*>(text); *c; ++c) *c = table[*c];
    return make_string_from_zone(text);
}

static Value p_upper_string(Value v) { return mapped_text(v, upper_case_table); }
static Value p_lower_string(Value v) { return mapped_text(v, lower_case_table); }
static Value p_remove_accent(Value v) { return mapped_text(v, no_accent_table); }
static Value p_upper_char(Value code) { return make_fixnum(upper_char(low_byte(code))); }
static Value p_lower_char(Value code) { return make_fixnum(lower_char(low_byte(code))); }
static Value p_string(Value v) { return value_to_string(v); }
static Value p_string_p(Value v) { return truth(is_string(v)); }

// x is rooted because converting b may cause a collection, and both character addresses are taken
// only after the two conversions. The callers test for exactly -1 and 1.
static int order_of(Value a, Value b) {
    RootedValue x(value_to_string(a));
    Value y = value_to_string(b);
    return compare_strings_order(string_chars(x), string_chars(y));
}

// Equality compares the bytes themselves and does not go through compare_strings_order, which the
// ordering primitives use.
static bool same_text(Value a, Value b) {
    RootedValue x(value_to_string(a));
    Value y = value_to_string(b);
    return std::strcmp(string_chars(x), string_chars(y)) == 0;
}

static Value p_string_less(Value a, Value b) { return truth(order_of(a, b) == -1); }
static Value p_string_at_most(Value a, Value b) { return truth(order_of(a, b) != 1); }
static Value p_string_at_least(Value a, Value b) { return truth(order_of(a, b) != -1); }
static Value p_string_greater(Value a, Value b) { return truth(order_of(a, b) == 1); }
static Value p_string_equal(Value a, Value b) { return truth(same_text(a, b)); }
static Value p_string_differ(Value a, Value b) { return truth(!same_text(a, b)); }

static Value p_string_nocase_equal(Value a, Value b, Value ignore_accents) {
    RootedValue x(value_to_string(a));
    Value y = value_to_string(b);
    // The last flag is the reverse of the argument: a true ignore_accents is passed as false.
    return truth(compare_strings_mode(string_chars(x), string_chars(y), false, !is_true_value(ignore_accents)));
}

// A negative position counts from the end; positions are kept within the
// text.
static int32_t text_position(Value v, int32_t length) {
    int32_t i = value_to_long(v);
    if (i < 0) i += length;
    // With length 5, -2 becomes 3, -9 becomes -4 and then 0, and 8 becomes 5; a position outside
    // the text is no error.
    return i < 0 ? 0 : i > length ? length : i;
}

static Value p_substring(Value s, Value start, Value end) {
    RootedValue text(value_to_string(s));
    int32_t length = static_cast<int32_t>(string_length(text));
    int32_t from = text_position(start, length);
    int32_t to = end == nil ? length : text_position(end, length);
    // Positions that meet or cross give the empty string. For "hello", -3 and 4 become 2 and 4,
    // which leaves n = 2 and the result "ll".
    if (from >= to) return shared_empty_string;
    uint32_t n = static_cast<uint32_t>(to - from);
    ensure_string_space(n);
    std::memcpy(heap_top, bytes_of(text) + from, n);
    heap_top[n] = 0;
    return commit_string_at_top(n);
}

static Value p_memstring(Value pattern_arg, Value text_arg, Value ignore_case) {
    RootedValue pattern(value_to_string(pattern_arg));
    RootedValue text(value_to_string(text_arg));
    uint32_t np = string_length(pattern), nt = string_length(text);
    if (np > nt) return nil;
    // Room for the whole text is made once, before p and t are taken, since the place of the match
    // is not known yet and no tail is longer than nt. Both addresses then stay valid through the
    // search.
    ensure_string_space(nt);
    const uint8_t* p = bytes_of(pattern);
    const uint8_t* t = bytes_of(text);
    bool fold = is_true_value(ignore_case);
    for (uint32_t at = 0; at + np <= nt; ++at) {
        uint32_t i = 0;
        while (i < np && (fold ? upper_char(t[at + i]) == upper_char(p[i]) : t[at + i] == p[i])) ++i;
        // An empty pattern never gets here: it matches at 0, so the whole text is the answer.
        if (i < np) continue;
        // The answer is the rest of the text from the match on, with its closing zero: "lo" in
        // "hello world" matches at 3, and 11 - 3 + 1 = 9 bytes give "lo world".
        std::memcpy(heap_top, t + at, nt - at + 1);
        return commit_string_at_top();
    }
    return nil;
}

static Value p_string_length(Value v) { return make_fixnum(static_cast<int32_t>(string_length(value_to_string(v)))); }

static Value p_string_to_symbol(Value s) { return intern_copy(string_chars(string_argument(s)), no_value); }

// A count of characters made by make-string and text->string.
static uint32_t made_length(Value n) {
    int32_t count = value_to_long(n);
    // Zero is allowed. The negative test must come before the cast, which would turn -1 into a
    // huge count.
    if (count < 0 || count > static_cast<int32_t>(MAX_MADE_STRING)) raise_error(ERR_TYPE, n);
    return static_cast<uint32_t>(count);
}

static Value p_make_string(Value n) {
    uint32_t count = made_length(n);
    ensure_string_space(count);
    // Spaces leave no zero byte before position count, so the text has the full length asked for.
    std::memset(heap_top, ' ', count);
    heap_top[count] = 0;
    return commit_string_at_top();
}

static Value p_string_to_int(Value v) { return text_to_integer(value_to_text(v)); }
static Value p_string_to_real(Value v) { return text_to_number(value_to_text(v)); }

static bool body_in_heap(Value s) { return cell_data_bytes(s) >= heap_start && cell_data_bytes(s) < heap_limit; }

// A zero byte stored in a string shortens it for good. The names of
// built-in symbols lie outside the heap and are not written to.
static Value p_string_set(Value s, Value index, Value code) {
    string_argument(s);
    int32_t i = value_to_long(index);
    // An index equal to the length is refused, so the closing zero byte cannot be overwritten. A
    // negative index is an error here and does not count from the end as in substring.
    if (i < 0 || i > static_cast<int32_t>(MAX_MADE_STRING) || i >= static_cast<int32_t>(string_length(s))) {
        raise_error(ERR_TYPE, index);
    }
    if (!body_in_heap(s)) raise_error(ERR_TYPE, s);
    cell_data_bytes(s)[i] = low_byte(code);
    // The answer is the code as given, not the byte stored: 321 stores 65 and returns 321.
    return code;
}

static Value p_string_ref(Value s, Value index) {
    string_argument(s);
    int32_t i = value_to_long(index);
    // Refusing the length itself keeps the closing zero byte from being read as a character.
    if (i < 0 || i >= static_cast<int32_t>(string_length(s))) raise_error(ERR_TYPE, index);
    return make_fixnum(bytes_of(s)[i]);
}

static Value p_alpha_char(Value code) { return truth(is_alphanumeric(low_byte(code))); }
// Anything that is not a string answers nil; the argument is not converted first, so no error is
// raised.
static Value p_empty_string(Value v) { return truth(is_string(v) && bytes_of(v)[0] == 0); }

static Value p_ptr_to_string(Value pointer) {
    // The first byte is the count and the characters follow it: the bytes 3, 'a', 'b', 'c' give
    // "abc". The text is thus at most 255 characters long.
    const uint8_t* counted = address_argument(pointer);
    return make_string_from_bytes(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

static Value p_text_to_string(Value pointer, Value n) {
    const uint8_t* text = address_argument(pointer);
    uint32_t count = made_length(n);
    // No count byte is read and no end is looked for here; the caller must know that count bytes
    // are readable at the address.
    return make_string_from_bytes(reinterpret_cast<const char*>(text), count);
}

static Value p_put_string(Value s, Value pointer) {
    string_argument(s);
    uint8_t* counted = address_argument(pointer);
    uint32_t n = string_length(s);
    // The count has to fit in one byte, so a string of 300 characters is cut to 255. The target
    // needs n + 1 bytes, up to 256.
    if (n > 255) n = 255;
    counted[0] = static_cast<uint8_t>(n);
    std::memcpy(counted + 1, bytes_of(s), n);
    return no_value;
}

static Value p_put_string_text(Value s, Value pointer) {
    string_argument(s);
    // Writes the characters alone, with neither a count before them nor a zero after them. The
    // target must hold string_length bytes, and whoever reads it back, as with text->string, must
    // supply the length.
    std::memcpy(address_argument(pointer), bytes_of(s), string_length(s));
    return no_value;
}

static Value p_string_to_handle(Value s) {
    string_argument(s);
    uint32_t n = string_length(s);
    Handle h = new_handle_or_fail(n);
    // An empty string still gives a handle, of size zero, with nothing to copy.
    if (n > 0) {
        // A handle's block may be moved while it is unlocked, so its address is used only under
        // the lock.
        HandleLock lock(h);
        std::memcpy(lock.bytes(), bytes_of(s), n);
    }
    // The handle is not disposed of here; it passes to the caller inside the pointer value.
    return make_pointer_value(reinterpret_cast<void*>(h), PK_HANDLE);
}

// The handle's bytes up to its size or its first zero byte.
static Value p_handle_to_string(Value pointer) {
    if (tag_of(pointer) != T_POINTER) raise_error(ERR_TYPE, pointer);
    // The word of the pointer value is the handle itself, not the address of the text, which is
    // why address_argument is not used.
    Handle h = cell_data_word(pointer);
    HandleLock lock(h);
    int32_t size = GetHandleSize(h);
    const void* end = std::memchr(lock.bytes(), 0, static_cast<size_t>(size));
    // A handle of 8 bytes with a zero at offset 3 gives 3 characters; without any zero all 8 are
    // taken.
    uint32_t n = end ? static_cast<uint32_t>(static_cast<const uint8_t*>(end) - lock.bytes()) : static_cast<uint32_t>(size);
    if (n > MAX_STRING_LENGTH) raise_error(ERR_TYPE, pointer);
    return make_string_from_bytes(reinterpret_cast<const char*>(lock.bytes()), n);
}

void strings_module_init() {
    register_subr1("char?", p_char_p);
    register_subr_rest0("string-append", p_string_append);
    register_subr1("char", p_char);
    register_subr1("copy-string", p_copy_string);
    register_subr1("ascii", p_ascii);
    register_subr1("upper-string", p_upper_string);
    register_subr1("remove-accent", p_remove_accent);
    register_subr1("upper-char", p_upper_char);
    register_subr1("lower-string", p_lower_string);
    register_subr1("lower-char", p_lower_char);
    register_subr1("string", p_string);
    register_subr1("string?", p_string_p);
    register_subr2("string<?", p_string_less);
    register_subr2("string<=?", p_string_at_most);
    register_subr2("string=?", p_string_equal);
    register_subr2("string/=?", p_string_differ);
    register_subr3("string-nocase=?", p_string_nocase_equal);
    register_subr2("string>=?", p_string_at_least);
    register_subr2("string>?", p_string_greater);
    register_subr3("substring", p_substring);
    register_subr3("memstring", p_memstring);
    register_subr1("string-length", p_string_length);
    register_subr1("string->symbol", p_string_to_symbol);
    // symbol->string is the same function as string, so it accepts any value and not just symbols.
    register_subr1("symbol->string", p_string);
    register_subr1("make-string", p_make_string);
    register_subr1("string->int", p_string_to_int);
    register_subr1("string->real", p_string_to_real);
    register_subr3("string-set!", p_string_set);
    register_subr2("string-ref", p_string_ref);
    register_subr1("alpha-char?", p_alpha_char);
    register_subr1("empty-string?", p_empty_string);
    // The six primitives that take or return pointers and handles are the ones registered through
    // the marked variants.
    register_subr_marked1("ptr->string", p_ptr_to_string);
    register_subr_marked2("text->string", p_text_to_string);
    register_subr_marked2("put-string", p_put_string);
    register_subr_marked2("put-string-text", p_put_string_text);
    register_subr_marked1("string->handle", p_string_to_handle);
    register_subr_marked1("handle->string", p_handle_to_string);
}

}  // namespace tolvar
