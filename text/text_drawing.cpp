#include "text/text_drawing.h"

#include <algorithm>

#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/geometry.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/polygons.h"
#include "text/line_geometry.h"
#include "text/line_layout.h"
#include "text/line_table.h"
#include "text/picture_file.h"
#include "text/picture_table.h"
#include "text/style_runs.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_selection.h"
#include "ui/events/painting.h"
#include "ui/window/invalidation.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

constexpr RGBColor WHITE{65535, 65535, 65535};

bool same_color(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The DC's text state for one drawing: background mode, alignment, font
// and the port's foreground, each put back however the drawing ends. The
// fonts of the styles met are made once for the drawing.
class DrawingState {
public:
    DrawingState(TextObject& t, HDC dc)
        : t_(t), dc_(dc), mode_(SetBkMode(dc, TRANSPARENT)), align_(SetTextAlign(dc, TA_UPDATECP | TA_BASELINE)),
          font_(GetCurrentObject(dc, OBJ_FONT)), fore_(t.GetForeColor()) {}
    ~DrawingState() {
        SelectObject(dc_, font_);
        for (int i = 0; i < made_count_; ++i) DeleteObject(made_[i].font);
        SetTextAlign(dc_, align_);
        SetBkMode(dc_, mode_);
        t_.RGBForeColor(fore_);
    }
    DrawingState(const DrawingState&) = delete;
    DrawingState& operator=(const DrawingState&) = delete;

    void use_style(int32_t style) {
        if (style == current_) return;
        HFONT font = nullptr;
        for (int i = 0; i < made_count_; ++i) {
            if (made_[i].style == style) font = made_[i].font;
        }
        if (!font) {
            LOGFONTA description = logfont_from_font_record(t_.styles[style].font);
            font = CreateFontIndirectA(&description);
            if (made_count_ == FONTS) {
                // The oldest goes; it is not the one selected.
                SelectObject(dc_, font_);
                DeleteObject(made_[0].font);
                std::copy(made_ + 1, made_ + FONTS, made_);
                --made_count_;
            }
            made_[made_count_++] = Made{style, font};
        }
        SelectObject(dc_, font ? static_cast<HGDIOBJ>(font) : font_);
        current_ = style;
    }
    void use_color(const RGBColor& c) {
        if (colored_ && same_color(c, color_)) return;
        t_.RGBForeColor(c);
        color_ = c;
        colored_ = true;
    }
    // Something else drew on the DC: select again before the next segment.
    void forget_selection() {
        current_ = -1;
        colored_ = false;
    }

private:
    static constexpr int FONTS = 8;
    struct Made {
        int32_t style;
        HFONT font;
    };
    TextObject& t_;
    HDC dc_;
    int mode_;
    UINT align_;
    HGDIOBJ font_;
    RGBColor fore_;
    Made made_[FONTS]{};
    int made_count_ = 0;
    int32_t current_ = -1;
    RGBColor color_{0, 0, 0};
    bool colored_ = false;
};

void draw_picture_entry(TextObject& t, int32_t k, POINT origin) {
    const PictureEntry& e = t.pictures[k];
    if (e.flags & PICTURE_LINKED) return;
    int16_t id = e.resource_id;
    POINT box = text_picture_box(t, k);
    PictureFileCurrent current;
    if (!current.open()) return;
    Handle picture = stored_picture(id);
    if (picture) {
        draw_picture_scaled(picture, static_cast<int16_t>(box.x + origin.x), static_cast<int16_t>(box.y + origin.y), 1,
                            1);
    }
}

RECT line_band(TextObject& t, int32_t line) {
    return RECT{t.view_rect.left, text_line_y_clamped(t, line, LINE_TOP), t.view_rect.right,
                text_line_y_clamped(t, line, LINE_BOTTOM)};
}

void invalidate(TextObject& t, RECT r) {
    if (!t.invalidate) return;
    IntersectRect(&r, &r, &t.view_rect);
    if (!IsRectEmpty(&r)) InvalRect(&t, r, true);
}

}  // namespace

void text_draw_lines(TextObject& t, int32_t first_line, int32_t first_column, int32_t last_line, POINT origin) {
    HDC dc = current_port.dc;
    if (!dc || !text_has_storage(t)) return;
    bool printing = current_port.print_port != nullptr;
    DrawingState state(t, dc);
    int32_t line = std::clamp(first_line, 0, t.line_count - 1);
    int32_t pos = text_offset_of_line_column(t, line, std::max(first_column, 0));
    int32_t run = text_run_of_offset(t, pos);
    int32_t picture = text_next_laid_out_picture(t, pos);
    bool move_needed = true;
    int32_t x = 0, y = 0;
    while (pos < t.length) {
        if (line + 1 < t.line_count && pos >= t.lines[line + 1].start) {
            while (line + 1 < t.line_count && pos >= t.lines[line + 1].start) ++line;
            if (line > last_line) break;
            move_needed = true;
        }
        if (picture < t.picture_count && t.pictures[picture].position == pos) {
            int32_t k = picture;
            pos = std::max(t.pictures[k].end, pos + 1);
            picture = text_next_laid_out_picture(t, pos);
            draw_picture_entry(t, k, origin);
            state.forget_selection();
            move_needed = true;
            continue;
        }
        while (run + 1 < t.run_count && t.runs[run + 1].start <= pos) ++run;
        int32_t end = line + 1 < t.line_count ? t.lines[line + 1].start : t.length;
        end = std::min(end, t.runs[run + 1].start);
        if (picture < t.picture_count) end = std::min(end, t.pictures[picture].position);
        if (t.edit_kind != EDIT_NONE && pos < t.insertion.offset) end = std::min(end, t.insertion.offset);
        end = std::min(end, t.length);
        const uint8_t* bytes = t.text() + (pos < t.insertion.offset ? pos : pos + t.gap_size);
        int32_t count = 0;
        while (pos + count < end && bytes[count] != CH_CR && bytes[count] != CH_TAB && bytes[count] != CH_ETX) ++count;
        if (count > 0) {
            const StyleEntry& style = t.styles[t.runs[run].style];
            if (move_needed) {
                const int32_t* positions = text_line_char_positions(t, line);
                x = text_x_of_column(t, pos - t.lines[line].start, positions);
                y = text_line_y(t, line, LINE_BASELINE);
            }
            state.use_color(t.runs[run].color);
            state.use_style(t.runs[run].style);
            MoveToEx(dc, x + origin.x, y + origin.y + style.shift, nullptr);
            TextOutA(dc, 0, 0, reinterpret_cast<const char*>(bytes), count);
            if (printing) {
                // The device knows where the segment ended.
                POINT at;
                GetCurrentPositionEx(dc, &at);
                x = at.x - origin.x;
                y = at.y - origin.y - style.shift;
                move_needed = false;
            }
        }
        pos += count;
        if (pos >= end) continue;
        // The CR, TAB or ETX that ended the segment.
        uint8_t c = text_byte(t, pos);
        if (c == CH_TAB) {
            move_needed = true;
            int32_t k = text_find_picture_at(t, pos);
            if (k >= 0 && t.pictures[k].position == pos && !picture_laid_out(t.pictures[k])) {
                draw_picture_entry(t, k, origin);
                state.forget_selection();
            }
        }
        ++pos;
    }
}

void text_paint(TextObject& t) {
    TreeWalk walk;
    if (!text_has_storage(t) || !current_port.dc) return;
    RECT visible = visible_view_rect(&t);
    RECT area;
    if (!IntersectRect(&area, &current_paint_rect(), &visible)) return;
    SavedClip clip(current_port.dc);
    clip_port_intersect_rect(area);
    TextPlace first = text_point_to_line_column(t, area.left, area.top);
    TextPlace last = text_point_to_line_column(t, area.right, area.bottom);
    int32_t last_line = last.line;
    if (t.full_line_only && text_line_y(t, last_line, LINE_BOTTOM) > t.view_rect.bottom) --last_line;
    if (last_line >= first.line) text_draw_lines(t, first.line, std::max(first.column - 1, 0), last_line, POINT{0, 0});
    if (t.focused && text_has_selection(t)) {
        set_visible_clip(&t, t.bounds, false, false);
        text_paint_highlight(t, t.sel_start, t.sel_end, true);
    }
    text_place_caret(t);
}

void text_paint_highlight(TextObject& t, TextPlace a, TextPlace b, bool immediate) {
    if (!text_has_storage(t)) return;
    int32_t first_visible = text_point_to_line_column(t, t.view_rect.left, t.view_rect.top).line;
    int32_t last_visible = text_point_to_line_column(t, t.view_rect.left, t.view_rect.bottom - 1).line;
    if (a.line < first_visible) a = TextPlace{first_visible, 0, t.lines[first_visible].start};
    if (b.line > last_visible && last_visible + 1 < t.line_count) {
        b = TextPlace{last_visible + 1, 0, t.lines[last_visible + 1].start};
    }
    if (a.line > b.line) return;
    HDC dc = current_port.dc;
    bool clipping = (t.drawing || immediate) && dc;
    SavedClip clip(clipping ? dc : nullptr);
    if (clipping) {
        if (text_has_zone(t)) {
            HRGN zone = polygon_to_region(t.click_zone);
            SetClip(zone);
            DeleteObject(zone);
        }
        clip_port_intersect_rect(t.view_rect);
    }
    int32_t ax = text_line_column_to_point(t, a.line, a.column, LINE_TOP).x;
    int32_t b_column = std::min(b.column, text_line_length(t, b.line));
    int32_t bx = text_line_column_to_point(t, b.line, b_column, LINE_TOP).x;
    auto invert = [&](RECT r) {
        if (r.right > r.left && r.bottom > r.top) text_invert_rect(t, r, immediate);
    };
    if (a.line == b.line) {
        RECT band = line_band(t, a.line);
        invert(RECT{ax, band.top, bx, band.bottom});
        return;
    }
    RECT first = line_band(t, a.line);
    invert(RECT{ax, first.top, t.view_rect.right, first.bottom});
    for (int32_t line = a.line + 1; line < b.line; ++line) invert(line_band(t, line));
    RECT last = line_band(t, b.line);
    invert(RECT{t.view_rect.left, last.top, bx, last.bottom});
}

void text_invert_rect(TextObject& t, const RECT& r, bool immediate) {
    if (!t.invalidate) return;
    if ((!t.drawing || t.offscreen_owner) && !immediate) {
        InvalRect(&t, r, true);
        return;
    }
    if (t.erase && !same_color(t.color, WHITE)) t.InvertRectHilite(r);
    else t.InvertRect(r);
}

void text_invert_shown(TextObject& t, TextPlace a, TextPlace b, bool immediate) {
    WindowFocus focus(&t);
    set_visible_clip(&t, t.bounds, false, false);
    text_paint_highlight(t, a, b, immediate);
}

void text_redraw_line(TextObject& t, int32_t line) { invalidate(t, line_band(t, line)); }

void text_redraw_line_from(TextObject& t, int32_t line, int32_t x) {
    RECT band = line_band(t, line);
    band.left = std::max<LONG>(band.left, x);
    invalidate(t, band);
}

void text_redraw_to_bottom(TextObject& t, int32_t line) {
    RECT band = line_band(t, std::min(line, t.line_count - 1));
    band.bottom = t.view_rect.bottom;
    invalidate(t, band);
}

void text_invalidate_view(TextObject& t) { invalidate(t, t.view_rect); }

}  // namespace tolvar
