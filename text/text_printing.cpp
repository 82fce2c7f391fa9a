#include "text/text_printing.h"

#include <algorithm>

#include "graphics/geometry.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/rewrapping.h"
#include "text/style_runs.h"
#include "text/style_tables.h"
#include "text/text_buffer.h"
#include "text/text_drawing.h"
#include "ui/events/print_hooks.h"
#include "ui/events/print_job.h"
#include "ui/events/window_printing.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

bool alive(TextObject& t) { return window_alive(&t) && text_has_storage(t); }

// The text's own layout and scroll, put back however the printing ends.
class ScreenLayoutKept {
public:
    explicit ScreenLayoutKept(TextObject& t) : t_(t), wrap_(t.wrap_width), v_(t.scroll_v), h_(t.scroll_h) {}
    ~ScreenLayoutKept() {
        if (!text_has_storage(t_) || !changed_) return;
        t_.wrap_width = wrap_;
        try {
            text_forget_caches(t_);
            text_rewrap(t_, 0);
        } catch (...) {
            // No room for the lines: the print width's stay.
        }
        t_.scroll_v = v_;
        t_.scroll_h = h_;
        text_clamp_scroll(t_);
    }
    ScreenLayoutKept(const ScreenLayoutKept&) = delete;
    ScreenLayoutKept& operator=(const ScreenLayoutKept&) = delete;

    void wrap_at(int32_t width) {
        changed_ = true;
        t_.wrap_width = width;
        text_forget_caches(t_);
        text_rewrap(t_, 0);
    }

private:
    TextObject& t_;
    int32_t wrap_, v_;
    int16_t h_;
    bool changed_ = false;
};

// The last line from f whose lines f to it fit in the height; f at least.
int32_t last_fitting(const TextObject& t, int32_t f, int32_t available) {
    int32_t l = f;
    int64_t used = t.lines[f].height;
    while (l + 1 < t.line_count && used + t.lines[l + 1].height <= available) used += t.lines[++l].height;
    return l;
}

// The line before the first line after f that follows an ETX.
int32_t before_hard_break(const TextObject& t, int32_t f, int32_t l) {
    for (int32_t k = f + 1; k <= l; ++k) {
        if (text_byte(t, t.lines[k].start - 1) == CH_ETX) return k - 1;
    }
    return l;
}

bool kept_together(const TextObject& t, int32_t offset) {
    return (t.styles[t.runs[text_run_of_offset(t, offset)].style].font.style & STYLE_KEEP_TOGETHER) != 0;
}

// A block of keep-together runs that the end of line l would cut goes to
// the next page whole: the page ends before its first line, unless that
// is f.
int32_t before_kept_block(const TextObject& t, int32_t f, int32_t l) {
    if (l + 1 >= t.line_count) return l;
    int32_t cut = t.lines[l + 1].start;
    if (cut <= 0 || cut >= t.length || !kept_together(t, cut - 1) || !kept_together(t, cut)) return l;
    int32_t r = text_run_of_offset(t, cut - 1);
    while (r > 0 && (t.styles[t.runs[r - 1].style].font.style & STYLE_KEEP_TOGETHER)) --r;
    int32_t first = text_line_of_offset(t, t.runs[r].start);
    return first > f ? first - 1 : l;
}

}  // namespace

Value text_print(TextObject& t, int16_t h, int16_t v) {
    if (!text_has_storage(t)) return nil;
    PrintingWindow printing(&t, POINT{h, v});
    ScreenLayoutKept layout(t);
    PrintHooks hooks(&t);
    RECT page = print_page_rect();
    OffsetRect(&page, -page.left, -page.top);
    RECT body = hooks.init_header(page);
    if (!alive(t)) return nil;
    layout.wrap_at(body.right - body.left);
    int32_t f = 0, header = 0, height = 0;
    while (f < t.line_count) {
        PrintBand band;
        if (!hooks.start_page(band) || !alive(t)) return nil;
        // A hook may have changed the text.
        if (f >= t.line_count) break;
        int32_t l = last_fitting(t, f, (body.bottom - body.top) - band.header - band.footer);
        l = before_hard_break(t, f, l);
        l = before_kept_block(t, f, l);
        int32_t top = text_line_y(t, f, LINE_TOP);
        POINT origin{body.left - t.view_rect.left + t.scroll_h, body.top + band.header - top};
        text_draw_lines(t, f, 0, l, origin);
        header = band.header;
        height = text_line_y(t, l, LINE_BOTTOM) - top;
        hooks.end_page();
        if (!alive(t)) return nil;
        f = l + 1;
    }
    hooks.finish();
    return long_to_value(body.top + header + height);
}

}  // namespace tolvar
