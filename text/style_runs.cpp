#include "text/style_runs.h"

#include "text/style_tables.h"

namespace tolvar {

namespace {

bool alike(const StyleRun& a, const StyleRun& b) {
    return a.style == b.style && a.paragraph == b.paragraph && a.color.red == b.color.red &&
           a.color.green == b.color.green && a.color.blue == b.color.blue;
}

void release_run(TextObject& t, int32_t i) {
    text_release_style(t, t.runs[i].style);
    text_release_paragraph(t, t.runs[i].paragraph);
}

// Run i taken out; the records after it, sentinel included, move down.
void remove_run(TextObject& t, int32_t i) {
    t.runs.move(i + 1, t.run_count - i, -1);
    --t.run_count;
}

}  // namespace

int32_t text_run_of_offset(const TextObject& t, int32_t offset) {
    if (offset < 1) return 0;
    if (offset >= t.length) return t.run_count - 1;
    return t.runs.last_starting_by(t.run_count, offset);
}

void text_reserve_runs(TextObject& t, int32_t n) {
    if (t.run_count + n <= t.run_capacity) return;
    int32_t capacity = n < 8 ? t.run_capacity + 8 : t.run_count + n;
    if (capacity < t.run_count + n) capacity = t.run_count + n;
    t.runs.ensure(static_cast<int64_t>(capacity) + 2);
    t.run_capacity = capacity;
}

void text_grow_runs(TextObject& t, int32_t i, int32_t n) {
    text_reserve_runs(t, n);
    t.runs.move(i, t.run_count - i + 1, n);
    t.run_count += n;
}

void text_delete_runs(TextObject& t, int32_t i, int32_t n) {
    for (int32_t k = i; k < i + n; ++k) release_run(t, k);
    t.runs.move(i + n, t.run_count - i - n + 1, -n);
    t.run_count -= n;
}

void text_merge_runs(TextObject& t, int32_t i) {
    if (i > t.run_count - 1) i = t.run_count - 1;
    if (i < 0) i = 0;
    while (i + 1 < t.run_count && (t.runs[i].start == t.runs[i + 1].start || alike(t.runs[i], t.runs[i + 1]))) {
        t.runs[i + 1].start = t.runs[i].start;
        release_run(t, i);
        remove_run(t, i);
    }
    while (i > 0 && (t.runs[i - 1].start == t.runs[i].start || alike(t.runs[i - 1], t.runs[i]))) {
        t.runs[i].start = t.runs[i - 1].start;
        release_run(t, i - 1);
        remove_run(t, i - 1);
        --i;
    }
    t.insertion_run = text_run_of_offset(t, t.insertion.offset);
}

void text_fill_run(TextObject& t, int32_t i, int32_t start, int32_t style, int32_t paragraph, const RGBColor& color) {
    t.runs[i] = StyleRun{start, style, paragraph, color};
    text_retain_style(t, style);
    text_retain_paragraph(t, paragraph);
}

}  // namespace tolvar
