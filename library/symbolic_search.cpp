#include "library/symbolic_search.h"

#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/native_stack.h"
#include "core/symbols.h"
#include "library/lists.h"
#include "core/number_text.h"
#include "core/rooted_value.h"
#include "core/strings.h"

namespace tolvar {

namespace {

bool is_blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_line_end(uint8_t c) { return c == '\r' || c == '\n'; }
bool is_opening(uint8_t c) { return c == '(' || c == '['; }
bool is_closing(uint8_t c) { return c == ')' || c == ']'; }
bool is_prefix(uint8_t c) { return c == '\'' || c == '`' || c == ',' || c == '@' || c == '#'; }
bool ends_atom(uint8_t c) {
    switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '"': case '#': case '\'': case '(': case ')':
    case ',': case ';': case '@': case '[': case ']': case '`': return true;
    default: return false;
    }
}

}  // namespace

SourceText::SourceText(const uint8_t* bytes, uint32_t length) {
    const void* zero = std::memchr(bytes, 0, length);
    uint32_t n = zero ? static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - bytes) : length;
    bytes_.assign(bytes, bytes + n);
}

// A comment runs to the next CR or LF; an escaped line end does not end it.
int32_t SourceText::skip_comment(int32_t p) const {
    int32_t n = size();
    while (p < n && !is_line_end(at(p))) p += at(p) == '\\' ? 2 : 1;
    return p < n ? p : n;
}

int32_t SourceText::skip_blanks(int32_t p) const {
    int32_t n = size();
    while (p < n) {
        if (is_blank(at(p))) ++p;
        else if (at(p) == ';') p = skip_comment(p);
        else break;
    }
    return p;
}

int32_t SourceText::string_end(int32_t p) const {
    int32_t n = size();
    for (int32_t q = p + 1; q < n; ++q) {
        if (at(q) == '\\') ++q;
        else if (at(q) == '"') return q + 1;
    }
    return -1;
}

TextSpan SourceText::scan_list(int32_t p) const {
    int32_t n = size();
    int32_t depth = 0;
    for (int32_t q = p; q < n;) {
        uint8_t c = at(q);
        if (c == '\\') {
            q += 2;
        } else if (c == '"') {
            q = string_end(q);
            if (q < 0) return {};
        } else if (c == ';') {
            q = skip_comment(q);
        } else {
            if (is_opening(c)) ++depth;
            else if (is_closing(c) && --depth == 0) return {p, q + 1};
            ++q;
        }
    }
    return {};
}

// The scan of scan_list, once, for every list at once: opening brackets
// wait on a stack for the closing bracket that ends them.
void SourceText::find_list_ends(int32_t from) const {
    int32_t n = size();
    list_ends_.assign(static_cast<size_t>(n), -2);
    list_ends_from_ = from;
    std::vector<int32_t> open;
    for (int32_t q = from; q < n;) {
        uint8_t c = at(q);
        if (c == '\\') {
            q += 2;
        } else if (c == '"') {
            q = string_end(q);
            if (q < 0) break;  // the lists still open have no end
        } else if (c == ';') {
            q = skip_comment(q);
        } else {
            if (is_opening(c)) {
                list_ends_[static_cast<size_t>(q)] = -1;
                open.push_back(q);
            } else if (is_closing(c) && !open.empty()) {
                list_ends_[static_cast<size_t>(open.back())] = q + 1;
                open.pop_back();
            }
            ++q;
        }
    }
}

TextSpan SourceText::list_span(int32_t p) const {
    if (list_ends_from_ < 0 || p < list_ends_from_) find_list_ends(p);
    int32_t end = list_ends_[static_cast<size_t>(p)];
    if (end == -2) return scan_list(p);
    return end < 0 ? TextSpan{} : TextSpan{p, end};
}

TextSpan SourceText::expression_span(int32_t p) const {
    int32_t n = size();
    int32_t start = skip_blanks(p);
    // Prefixes in a row are one expression with what follows the last.
    int32_t q = start;
    while (q < n && is_prefix(at(q))) q = skip_blanks(q + 1);
    if (q >= n) return {};
    uint8_t c = at(q);
    TextSpan inner;
    if (c == '"') {
        int32_t end = string_end(q);
        if (end < 0) return {};
        inner = {q, end};
    } else if (is_opening(c)) {
        inner = list_span(q);
        if (!inner) return {};
    } else if (is_closing(c)) {
        return {};
    } else {
        int32_t end = q;
        while (end < n && !ends_atom(at(end))) end += at(end) == '\\' ? 2 : 1;
        inner = {q, end < n ? end : n};
    }
    return {start, inner.end};
}

TextSpan SourceText::next_expression(TextSpan current, bool enter) const {
    int32_t n = size();
    int32_t p;
    if (current.start == current.end) {
        p = current.start;
    } else if (enter && current.start >= 0 && current.start < n && current.end - 1 < n &&
               ((is_opening(at(current.start)) && is_closing(at(current.end - 1))) || is_prefix(at(current.start)))) {
        p = current.start + 1;
    } else {
        p = current.end;
    }
    if (p < 0) p = 0;
    for (;;) {
        p = skip_blanks(p);
        if (p < n && is_closing(at(p))) ++p;
        else break;
    }
    return expression_span(p);
}

namespace {

class Matcher {
public:
    Matcher(const SourceText& text, bool keep) : text_(text), keep_(keep), bindings_(nil) {
        marker_ = symbol_global_value(intern_copy("Symbolic-Token", no_value));
    }

    bool match(TextSpan span, Value pattern);
    Value bindings() const { return bindings_; }

private:
    bool is_variable(Value v) const { return is_pair(v) && car(v) == marker_; }
    static uint32_t kind_of(Value variable) { return form_first(cdr(variable)) & 0xFFFF; }
    void bind(Value variable, int32_t start, int32_t end) {
        if (keep_) bindings_ = cons(cons(variable, cons(make_fixnum(start), make_fixnum(end))), bindings_);
    }
    // The element after position `after` (a bracket or an element's last
    // byte) inside a list that ends at `end`, or none.
    TextSpan element_after(int32_t after, int32_t end) const {
        TextSpan e = text_.expression_span(after + 1);
        return e && e.end <= end - 1 ? e : TextSpan{};
    }
    bool match_atom(TextSpan span, Value pattern) const;
    bool match_list(int32_t start, int32_t end, Value pattern);
    bool match_run(TextSpan first, int32_t end, Value variable, Value rest);

    const SourceText& text_;
    bool keep_;
    Value marker_;
    RootedValue bindings_;
};

bool Matcher::match(TextSpan span, Value pattern) {
    check_native_stack();
    if (is_variable(pattern)) {
        bind(pattern, span.start, span.end);
        return true;
    }
    uint8_t c = text_.at(span.start);
    if (is_opening(c)) return match_list(span.start, span.end, pattern);
    if (is_prefix(c)) return false;
    return match_atom(span, pattern);
}

bool Matcher::match_atom(TextSpan span, Value pattern) const {
    std::string wanted;
    int32_t from = span.start, to = span.end;
    if (text_.at(span.start) == '"') {
        if (!is_string(pattern)) return false;
        wanted = string_chars(pattern);
        ++from;
        --to;
        if (to < from) return false;
    } else if (is_symbol(pattern)) {
        wanted = symbol_name(pattern);
    } else if (is_fixnum(pattern)) {
        char digits[16];
        integer_to_text(fixnum_payload(pattern), digits);
        wanted = digits;
    } else {
        return false;
    }
    if (wanted.size() != static_cast<size_t>(to - from)) return false;
    for (int32_t i = from; i < to; ++i) {
        if (text_.at(i) != static_cast<uint8_t>(wanted[static_cast<size_t>(i - from)])) return false;
    }
    return true;
}

// start: the position just before the first element still to match (the
// opening bracket at first), or just before the closing bracket when none
// is left;
// end: just after the closing bracket. Plain elements are matched in a
// loop, so a long list costs no native stack.
bool Matcher::match_list(int32_t start, int32_t end, Value pattern) {
    for (;;) {
        if (is_variable(pattern)) {  // a dotted tail standing for the rest
            TextSpan next = element_after(start, end);
            bind(pattern, next ? next.start : end - 1, end - 1);
            return true;
        }
        if (pattern == nil) return start == end - 2;
        if (!is_pair(pattern)) return false;
        Value first = car(pattern);
        Value rest = cdr(pattern);
        TextSpan element = element_after(start, end);
        if (!element) {
            if (is_variable(first) && kind_of(first) == 2 && rest == nil) {
                bind(first, start, start);
                return true;
            }
            return false;
        }
        if (is_variable(first) && (kind_of(first) == 1 || kind_of(first) == 2))
            return match_run(element, end, first, rest);
        if (!match(element, first)) return false;
        if (is_variable(rest)) {
            TextSpan next = element_after(element.end - 1, end);
            bind(rest, next ? next.start : end - 1, end - 1);
            return true;
        }
        if (rest == nil || is_pair(rest)) {
            start = text_.skip_blanks(element.end) - 1;  // just before the next element or the bracket
            pattern = rest;
            continue;
        }
        // (a . b): the text goes on with a lone "." and then b.
        TextSpan dot = element_after(element.end - 1, end);
        if (!dot || dot.end - dot.start != 1 || text_.at(dot.start) != '.') return false;
        TextSpan tail = element_after(dot.end - 1, end);
        return tail && match(tail, rest);
    }
}

// A variable for a run of elements, the first of which is `first`. As the
// last pattern element it takes them all; otherwise the split points are
// tried in order (from the first element for kind 2, from the second for
// kind 1, which needs one), ending with the list's end.
bool Matcher::match_run(TextSpan first, int32_t end, Value variable, Value rest) {
    if (rest == nil) {
        bind(variable, first.start, end - 1);
        return true;
    }
    TextSpan candidate = kind_of(variable) == 2 ? first : element_after(first.end - 1, end);
    for (;;) {
        int32_t split = candidate ? candidate.start - 1 : end - 1;
        if (split < first.start) split = first.start;
        if (match_list(candidate ? candidate.start - 1 : end - 2, end, rest)) {
            bind(variable, first.start, split);
            return true;
        }
        if (!candidate) return false;
        candidate = element_after(candidate.end - 1, end);
    }
}

}  // namespace

Value search_symbolic(const SourceText& text, Value patterns, TextSpan from, bool top_level_only) {
    RootedValue rooted(patterns);
    Matcher matcher(text, false);
    TextSpan current = from;
    for (;;) {
        TextSpan e = text.next_expression(current, !top_level_only);
        if (!e) return nil;
        for (Value p = patterns; is_pair(p); p = cdr(p)) {
            if (matcher.match(e, car(p))) return cons(car(p), cons(make_fixnum(e.start), make_fixnum(e.end)));
        }
        current = e;
    }
}

Value unify_expression(const SourceText& text, Value pattern, TextSpan span) {
    RootedValue rooted(pattern);
    Matcher matcher(text, true);
    if (span.end > text.size()) span.end = text.size();
    if (span && span.start < span.end) matcher.match(span, pattern);
    return list_reverse(matcher.bindings());
}

}  // namespace tolvar
