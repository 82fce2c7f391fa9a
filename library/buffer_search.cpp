// search-buffer-subr: the first occurrence of any of several patterns in a
// range of a buffer, forward or backward, with case folding and a boundary
// test, by a multi-pattern Horspool search; and search-not-ascii.
//
// All patterns are aligned on a key position given by m, the length of the
// shortest (at most 255): a shift table of 256 entries moves the window,
// and the vector held by Search-Match gets in its element c the list of
// the patterns whose key character is c, the candidates tried there. The
// lists are cells of a vector held by a global, so they stay reachable
// while a boundary function runs. Candidate lists and shifts fold only the
// ASCII letters, the byte comparison every Latin-1 letter.
#include <cstring>

#include "core/buffer_pointer.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/vectors.h"
#include "library/characters.h"
#include "library/modules.h"

namespace tolvar {

namespace {

constexpr uint32_t MAX_KEY_LENGTH = 255;

Value sym_search_match = no_value;
uint8_t search_skip_table[256];
// The key length, the table and the candidate lists are the one search's:
// a boundary function may not start another.
bool search_running = false;

class RunningSearch {
public:
    explicit RunningSearch(Value culprit) {
        if (search_running) raise_error(ERR_TYPE, culprit);
        search_running = true;
    }
    ~RunningSearch() { search_running = false; }
    RunningSearch(const RunningSearch&) = delete;
    RunningSearch& operator=(const RunningSearch&) = delete;
};

bool is_ascii_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
uint8_t other_case(uint8_t c) { return static_cast<uint8_t>(c ^ 0x20); }

const uint8_t* pattern_bytes(Value pattern) { return cell_data_bytes(pattern); }

void push_candidate(Value candidates, uint8_t c, Value pattern) {
    Value list = cons(pattern, vector_element(candidates, c));
    set_vector_element(candidates, c, list);
}

// The key length; error 2 with anything that is no pattern or an empty one.
uint32_t key_length(Value patterns) {
    uint32_t m = MAX_KEY_LENGTH;
    for (Value p = patterns; is_pair(p); p = cdr(p)) {
        Value pattern = car(p);
        if (!is_string(pattern)) raise_error(ERR_TYPE, pattern);
        uint32_t length = string_length(pattern);
        if (length == 0) raise_error(ERR_TYPE, pattern);
        if (length < m) m = length;
    }
    return m;
}

void build_tables(Value patterns, Value candidates, uint32_t m, bool backward, bool ignore_case) {
    std::memset(search_skip_table, static_cast<int>(m), sizeof search_skip_table);
    for (uint32_t c = 0; c < 256; ++c) set_vector_element(candidates, c, nil);
    for (Value p = patterns; is_pair(p); p = cdr(p)) {
        Value pattern = car(p);
        uint32_t length = string_length(pattern);
        uint8_t key = pattern_bytes(pattern)[backward ? length - m : m - 1];
        push_candidate(candidates, key, pattern);
        if (ignore_case && is_ascii_letter(key)) push_candidate(candidates, other_case(key), pattern);
    }
    // Each byte gets the smallest shift over all patterns: the distance
    // from its occurrence nearest to the key position, within the m bytes
    // that end (forward) or begin (backward) at the key, to the key.
    for (Value p = patterns; is_pair(p); p = cdr(p)) {
        const uint8_t* bytes = pattern_bytes(car(p));
        uint32_t length = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(bytes)));
        for (uint32_t i = 1; i < m; ++i) {
            uint8_t c = backward ? bytes[length - i] : bytes[i - 1];
            auto shift = static_cast<uint8_t>(m - i);
            if (shift < search_skip_table[c]) search_skip_table[c] = shift;
            if (ignore_case && is_ascii_letter(c) && shift < search_skip_table[other_case(c)]) {
                search_skip_table[other_case(c)] = shift;
            }
        }
    }
}

// One search over bytes [0, end) of the buffer.
class Scan {
public:
    Scan(const BufferPointer& buffer, int64_t end, bool ignore_case, Value boundary)
        : buffer_(buffer), bytes_(buffer.bytes()), end_(end), ignore_case_(ignore_case), boundary_(boundary) {}

    // The pattern's bytes agree with the buffer's from q, up to the end of
    // the range; answers the pattern's length, or -1.
    int64_t compare(Value pattern, int64_t q) const {
        const uint8_t* b = bytes_;
        const uint8_t* p = pattern_bytes(pattern);
        int64_t i = 0;
        for (; p[i] != 0; ++i) {
            if (q + i >= end_) return -1;
            uint8_t x = p[i], y = b[q + i];
            if (x != y && !(ignore_case_ && lower_char(x) == lower_char(y))) return -1;
        }
        return i;
    }

    // The boundary function's word on the byte at offset at, when there is
    // one there. The function may allocate, and so move a string's bytes.
    bool boundary_allows(int64_t at) const {
        if (boundary_ == nil || at < 0 || at >= end_) return true;
        Value answer = apply_value(boundary_, make_fixnum(bytes_[at]));
        bytes_ = buffer_.bytes();
        return answer != nil;
    }

    Value forward(Value candidates, int64_t start, uint32_t m) const {
        RootedValue list(nil);
        for (int64_t p = start + m - 1; p < end_;) {
            uint8_t c = bytes_[p];
            list = vector_element(candidates, c);
            for (; is_pair(list); list = cdr(list)) {
                int64_t q = p - (m - 1);
                int64_t length = compare(car(list), q);
                if (length < 0 || !boundary_allows(q + length) || !boundary_allows(q - 1)) continue;
                RootedValue offset(long_to_value(static_cast<int32_t>(q)));
                return cons(car(list), offset);
            }
            p += search_skip_table[c];
        }
        return nil;
    }

    // Every candidate at key position p ends at p + m, so the scan starts
    // no later than where such a match still ends within the range.
    Value backward(Value candidates, int64_t start, uint32_t m) const {
        RootedValue list(nil);
        int64_t first = start - (m - 1);
        if (first > end_ - m) first = end_ - m;
        for (int64_t p = first; p >= 0;) {
            uint8_t c = bytes_[p];
            list = vector_element(candidates, c);
            for (; is_pair(list); list = cdr(list)) {
                int64_t q = p + m - string_length(car(list));
                if (q < 0) continue;
                int64_t length = compare(car(list), q);
                if (length < 0 || !boundary_allows(q - 1) || !boundary_allows(q + length)) continue;
                RootedValue offset(long_to_value(static_cast<int32_t>(q)));
                return cons(car(list), offset);
            }
            p -= search_skip_table[c];
        }
        return nil;
    }

private:
    const BufferPointer& buffer_;
    mutable const uint8_t* bytes_;  // taken again after each boundary call
    int64_t end_;
    bool ignore_case_;
    Value boundary_;
};

Value p_search_buffer(Value patterns, Value buffer, Value start_value, Value end_value, Value backward,
                      Value ignore_case, Value boundary) {
    RunningSearch running(patterns);
    int64_t start = value_to_long(start_value), end = value_to_long(end_value);
    if (!is_string(patterns) && !is_pair(patterns) && patterns != nil) raise_error(ERR_TYPE, patterns);
    RootedValue list(is_string(patterns) ? cons(patterns, nil) : patterns);
    uint32_t m = key_length(list);
    RootedValue candidates(symbol_global_value(sym_search_match));
    if (!is_vector(candidates) || vector_length(candidates) < 256) raise_error(ERR_TYPE, candidates);
    BufferPointer bytes(buffer);
    if (start < 0) raise_error(ERR_TYPE, start_value);
    bytes.through(end, end_value);
    if (!is_pair(list)) return nil;
    bool back = is_true_value(backward), fold = is_true_value(ignore_case);
    build_tables(list, candidates, m, back, fold);
    Scan scan(bytes, end, fold, is_true_value(boundary) ? boundary : nil);
    return back ? scan.backward(candidates, start, m) : scan.forward(candidates, start, m);
}

// (nil . offset) of the first byte above 127 at offsets start to end - 1.
Value p_search_not_ascii(Value buffer, Value start_value, Value end_value) {
    int32_t start = fixnum_payload(start_value), end = fixnum_payload(end_value);
    BufferPointer bytes(buffer);
    if (start < 0) raise_error(ERR_TYPE, start_value);
    const uint8_t* b = bytes.through(end, end_value);
    for (int32_t i = start; i < end; ++i) {
        if (b[i] > 127) return cons(nil, make_fixnum(i));
    }
    return nil;
}

}  // namespace

void buffer_search_module_init() {
    search_running = false;
    sym_search_match = define_global("Search-Match", no_value);
    register_subr7("search-buffer-subr", p_search_buffer);
    register_subr3("search-not-ascii", p_search_not_ascii);
}

}  // namespace tolvar
