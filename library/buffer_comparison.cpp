// compare-buffers: the shortest list of line deletions and insertions that
// turns a first text into a second, by the greedy O(ND) search of Myers
// (1986) that keeps, for each diagonal k, the furthest row reached and the
// edit script reaching it. The scripts are lists sharing their tails, held
// in a language vector so that the collector keeps them; the line tables
// and the row array are fixed blocks, given back on every way out.
//
// Lines end with CR; LF is an ordinary byte. A text not ending with CR is
// read as if one followed, so an empty text has one empty line.
//
// An edit is (row << 16) | column, with bit 31 set for an insertion (a line
// of the second text) and clear for a deletion (a line of the first): the
// lines of each text consumed after it. The result is (n run ...), each run
// (kind position from to): kind 0 deletes bytes [from, to) of the first
// text (position = to); kind 1 inserts bytes [from, to) of the second text
// at position of the first. n counts the runs, a deletion directly followed
// by an insertion at the same line once.
#include <cstring>
#include <initializer_list>

#include "core/buffer_pointer.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/list_builder.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/vectors.h"
#include "library/modules.h"

namespace tolvar {

namespace {

constexpr uint8_t CR = 13;
constexpr uint32_t INSERTION = 0x80000000u;

// A fixed block of the handle manager, disposed of with its owner.
class FixedBlock {
public:
    explicit FixedBlock(uint32_t bytes) : block_(new_ptr_or_fail(bytes)) {}
    ~FixedBlock() { DisposePtr(block_); }
    FixedBlock(const FixedBlock&) = delete;
    FixedBlock& operator=(const FixedBlock&) = delete;
    int32_t* words() const { return reinterpret_cast<int32_t*>(block_); }

private:
    Ptr block_;
};

int32_t count_lines(const uint8_t* text, uint32_t length) {
    int32_t crs = 0;
    for (uint32_t i = 0; i < length; ++i) crs += text[i] == CR;
    return crs + (length == 0 || text[length - 1] != CR ? 1 : 0);
}

// A text's lines: entry i of the table is the offset at which line i
// starts, entry lines the end (length + 1 when the text lacks its final
// CR, until the runs are made).
class LineTable {
public:
    LineTable(Value buffer, Value length_value)
        : buffer_(buffer), length_(payload_of(length_value)),
          lines_(count_lines(buffer_.through(length_, length_value), length_)),
          starts_((static_cast<uint32_t>(lines_) + 1) * 4) {
        const uint8_t* text = bytes();
        int32_t* s = starts_.words();
        int32_t line = 0;
        s[0] = 0;
        for (uint32_t i = 0; i < length_; ++i) {
            if (text[i] == CR) s[++line] = static_cast<int32_t>(i + 1);
        }
        if (line < lines_) s[lines_] = static_cast<int32_t>(length_ + 1);
    }

    int32_t lines() const { return lines_; }
    int32_t start(int32_t line) const { return starts_.words()[line]; }
    int32_t line_length(int32_t line) const { return start(line + 1) - start(line) - 1; }
    // A string's characters move at every allocation: taken anew each time.
    const uint8_t* bytes() const { return buffer_.bytes(); }
    void end_at_length() {
        int32_t& last = starts_.words()[lines_];
        if (last == static_cast<int32_t>(length_) + 1) last = static_cast<int32_t>(length_);
    }

private:
    BufferPointer buffer_;
    uint32_t length_;
    int32_t lines_;
    FixedBlock starts_;
};

// Lines compared by their whole lengths and bytes.
bool same_line(const LineTable& a, int32_t i, const LineTable& b, int32_t j) {
    int32_t length = a.line_length(i);
    return length == b.line_length(j) &&
           std::memcmp(a.bytes() + a.start(i), b.bytes() + b.start(j), static_cast<size_t>(length)) == 0;
}

// The edit script, newest edit first, or nil for texts of the same lines.
Value diff_lines(const LineTable& a, const LineTable& b) {
    const int32_t n = a.lines(), m = b.lines(), max = n > m ? n : m;
    int32_t row = 0;
    while (row < n && row < m && same_line(a, row, b, row)) ++row;
    int32_t lower = row == n ? max + 1 : max - 1;
    int32_t upper = row == m ? max - 1 : max + 1;
    if (lower > upper) return nil;

    FixedBlock furthest_block((2 * static_cast<uint32_t>(max) + 1) * 4);
    int32_t* furthest = furthest_block.words();
    // More than 8,191 lines exceed the vector limit: error 2.
    RootedValue scripts(make_vector(2 * max + 1, nil));
    furthest[max] = row;
    for (int32_t d = 1; d <= 2 * max; ++d) {
        for (int32_t k = lower; k <= upper; k += 2) {
            int32_t from;
            uint32_t kind;
            if (k == max - d || (k != max + d && furthest[k - 1] <= furthest[k + 1])) {
                row = furthest[k + 1] + 1;  // down: a line of the first text deleted
                from = k + 1;
                kind = 0;
            } else {
                row = furthest[k - 1];  // right: a line of the second text inserted
                from = k - 1;
                kind = INSERTION;
            }
            int32_t column = row + k - max;
            {
                RootedValue edit(ulong_to_value(kind | static_cast<uint32_t>(row) << 16 | static_cast<uint32_t>(column)));
                Value script = cons(edit, vector_element(scripts, static_cast<uint32_t>(from)));
                set_vector_element(scripts, static_cast<uint32_t>(k), script);
            }
            while (row < n && column < m && same_line(a, row, b, column)) {
                ++row;
                ++column;
            }
            furthest[k] = row;
            if (row == n && column == m) return vector_element(scripts, static_cast<uint32_t>(k));
            if (row == n) lower = k + 2;
            if (column == m) upper = k - 2;
        }
        --lower;
        ++upper;
    }
    return nil;  // not reached: a path of n + m edits always ends
}

struct Run {
    uint32_t kind;
    int32_t position, from, to;
    int32_t row, column;  // of the run's oldest edit so far
};

Run open_run(uint32_t edit, const LineTable& a, const LineTable& b) {
    Run r{};
    r.row = static_cast<int32_t>((edit >> 16) & 0x7FFF);
    r.column = static_cast<int32_t>(edit & 0xFFFF);
    r.kind = edit & INSERTION ? 1 : 0;
    r.position = a.start(r.row);
    if (r.kind == 0) {
        r.from = a.start(r.row - 1);
        r.to = a.start(r.row);
    } else {
        r.from = b.start(r.column - 1);
        r.to = b.start(r.column);
    }
    return r;
}

void push_run(RootedValue& result, const Run& r) {
    ListBuilder run;
    for (int32_t n : {static_cast<int32_t>(r.kind), r.position, r.from, r.to}) run.add(long_to_value(n));
    result = cons(run.list(), result);
}

// The runs, from the script that goes from the end of the texts back.
Value diff_result(Value script_value, LineTable& a, LineTable& b) {
    if (script_value == nil) return cons(make_fixnum(0), nil);
    a.end_at_length();
    b.end_at_length();
    RootedValue script(script_value);
    RootedValue result(nil);
    Run run = open_run(value_to_ulong(car(script)), a, b);
    int32_t count = 0;
    for (Value rest = cdr(script); is_pair(rest); rest = cdr(rest)) {
        uint32_t edit = value_to_ulong(car(rest));
        auto row = static_cast<int32_t>((edit >> 16) & 0x7FFF);
        auto column = static_cast<int32_t>(edit & 0xFFFF);
        bool insertion = edit & INSERTION;
        if (!insertion && run.kind == 0 && row == run.row - 1) {
            run.from = a.start(row - 1);
        } else if (insertion && run.kind == 1 && row == run.row && column == run.column - 1) {
            run.from = b.start(column - 1);
        } else {
            push_run(result, run);
            ++count;
            if (run.kind == 1 && !insertion && row == run.row) --count;  // a changed block
            run = open_run(edit, a, b);
            continue;
        }
        run.row = row;
        run.column = column;
    }
    push_run(result, run);
    return cons(long_to_value(count + 1), result);
}

Value p_compare_buffers(Value buffer1, Value length1, Value buffer2, Value length2) {
    LineTable a(buffer1, length1);
    LineTable b(buffer2, length2);
    return diff_result(diff_lines(a, b), a, b);
}

}  // namespace

void buffer_comparison_module_init() { register_subr_marked4("compare-buffers", p_compare_buffers); }

}  // namespace tolvar
