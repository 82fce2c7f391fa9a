// Structural search in source text: a scanner that finds the expressions of
// the language's syntax in a byte buffer, and a matcher of those
// expressions against patterns with token variables.
//
// A token variable is a list whose car is the value of Symbolic-Token (by
// identity): (marker kind ...). Kind 2 stands for any number of list
// elements, kind 1 for one or more, any other kind for one expression.
#pragma once

#include <cstdint>
#include <vector>

#include "core/value.h"

namespace tolvar {

// Start and end (exclusive) of a piece of text; (-1, -1) is none.
struct TextSpan {
    int32_t start = -1;
    int32_t end = -1;
    explicit operator bool() const { return start >= 0; }
};

// A text to scan: its bytes up to the length or the first zero byte. The
// bytes are a copy, so that nothing the matcher allocates can move them.
class SourceText {
public:
    SourceText(const uint8_t* bytes, uint32_t length);
    int32_t size() const { return static_cast<int32_t>(bytes_.size()); }
    uint8_t at(int32_t i) const { return bytes_[static_cast<size_t>(i)]; }

    // The expression at or after p (blanks and comments skipped first).
    TextSpan expression_span(int32_t p) const;
    // The list whose opening bracket is at p.
    TextSpan list_span(int32_t p) const;
    // The expression after the current one: into it when enter is set and
    // it is a list or a prefixed expression, else past it; closing brackets
    // are passed over. From an empty span, the first expression at its start.
    TextSpan next_expression(TextSpan current, bool enter) const;
    // The first byte at or after p that is no blank and in no comment.
    int32_t skip_blanks(int32_t p) const;

private:
    int32_t skip_comment(int32_t p) const;  // p on ";": answers the line end
    int32_t string_end(int32_t p) const;    // p on '"': after the closing quote, or -1
    TextSpan scan_list(int32_t p) const;
    void find_list_ends(int32_t from) const;
    std::vector<uint8_t> bytes_;
    // The end of every list met by one scan from list_ends_from_ (-1: the
    // list has none; -2: no list starts there in that scan). A list starting
    // at or after that point ends where that scan found its end, since both
    // scans read the text alike from there: stepping into nested lists costs
    // no rescanning.
    mutable std::vector<int32_t> list_ends_;
    mutable int32_t list_ends_from_ = -1;
};

// The first pattern of the list that matches an expression met by the scan
// from the span (from, to), as (pattern start . end), or nil. Without
// top_level_only the scan enters every list and prefixed expression.
Value search_symbolic(const SourceText& text, Value patterns, TextSpan from, bool top_level_only);
// The bindings (variable start . end) made by matching the pattern against
// the expression at the span, in pattern order, also when the match fails.
Value unify_expression(const SourceText& text, Value pattern, TextSpan span);

}  // namespace tolvar
