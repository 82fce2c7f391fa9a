#include "graphics/text_box.h"

#include <vector>

#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/graphic_object.h"

namespace tolvar {

constexpr char CARRIAGE_RETURN = 13;

// The characters before the first carriage return, or all of them.
static uint32_t paragraph_length(const char* text, uint32_t length) {
    uint32_t n = 0;
    while (n < length && text[n] != CARRIAGE_RETURN) ++n;
    return n;
}

static int32_t text_width(HDC dc, const char* text, uint32_t count) {
    SIZE size{0, 0};
    if (count) GetTextExtentPointA(dc, text, static_cast<int>(count), &size);
    return size.cx;
}

// The widths of the prefixes of up to count characters, from one call;
// widths[i] is the width of the first i + 1.
static const int* prefix_widths(HDC dc, const char* text, uint32_t count) {
    static std::vector<int> widths;
    if (widths.size() < count) widths.resize(count);
    SIZE size;
    // Without a place for the count that fits, the extent limit is ignored.
    if (count && !GetTextExtentExPointA(dc, text, static_cast<int>(count), 0, nullptr, widths.data(), &size)) {
        for (uint32_t i = 0; i < count; ++i) widths[i] = 0;
    }
    return widths.data();
}

// The next line's start: past the spaces after the line, then one
// carriage return.
static uint32_t skip_line_end(const char* text, uint32_t length, uint32_t at) {
    while (at < length && text[at] == ' ') ++at;
    if (at < length && text[at] == CARRIAGE_RETURN) ++at;
    return at;
}

TextLine next_wrapped_line(HDC dc, const char* text, uint32_t length, int32_t width) {
    const uint32_t n = paragraph_length(text, length);
    TextLine line{n, 0, 0};
    // Measure a stretch of the paragraph, longer while all of it fits, so
    // that the work is in proportion to the line rather than the text.
    uint32_t measured = n < 64 ? n : 64;
    const int* widths = prefix_widths(dc, text, measured);
    while (measured < n && widths[measured - 1] <= width) {
        measured = measured * 2 < n ? measured * 2 : n;
        widths = prefix_widths(dc, text, measured);
    }
    uint32_t space = 0;  // the last space seen after the line's start, 0 for none
    int32_t before_space = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (i != 0 && widths[i] > width) {
            if (space) {
                line.count = space;
                line.width = before_space;
            } else {
                // One word wider than the box: kept whole, to its end.
                uint32_t end = i;
                while (end < n && text[end] != ' ') ++end;
                line.count = end;
                line.width = text_width(dc, text, end);
            }
            line.consumed = skip_line_end(text, length, line.count);
            return line;
        }
        if (text[i] == ' ' && i != 0) {
            space = i;
            before_space = widths[i - 1];
        }
    }
    line.width = n ? widths[n - 1] : 0;
    line.consumed = skip_line_end(text, length, n);
    return line;
}

int32_t wrapped_line_count(HDC dc, const char* text, uint32_t length, int32_t width) {
    int32_t lines = 0;
    while (length > 0) {
        uint32_t consumed = next_wrapped_line(dc, text, length, width).consumed;
        text += consumed;
        length -= consumed;
        ++lines;
    }
    return lines;
}

// The first line of the text cut to the longest prefix no wider than the
// width, at least one character.
static TextLine single_line(HDC dc, const char* text, uint32_t length, int32_t width) {
    const uint32_t n = paragraph_length(text, length);
    TextLine line{n, text_width(dc, text, n), length};
    if (n > 0 && line.width > width) {
        uint32_t lo = 1, hi = n - 1;
        while (lo < hi) {
            uint32_t mid = (lo + hi + 1) / 2;
            if (text_width(dc, text, mid) > width) hi = mid - 1;
            else lo = mid;
        }
        line.count = lo;
        line.width = text_width(dc, text, lo);
    }
    return line;
}

void draw_text_box(GraphicObject* port, const char* text, uint32_t length, const RECT& r, int16_t alignment,
                   bool single) {
    HDC dc = current_port.dc;
    if (length == 0 || !dc) return;
    const int32_t h = port_line_height();
    const int32_t box_width = r.right - r.left;
    int32_t code = alignment, top = r.top;
    enum { TOP, MIDDLE, BOTTOM } vertical = TOP;
    if (code >= 7) vertical = BOTTOM, code -= 8;
    else if (code >= 3) vertical = MIDDLE, code -= 4;
    if (vertical != TOP) {
        // The block as it is drawn: its lines in the DC's font.
        int32_t block = single ? h : h * wrapped_line_count(dc, text, length, box_width);
        int32_t room = r.bottom - r.top;
        if (block < room) top = vertical == BOTTOM ? r.bottom - block : top + (room - block) / 2;
    }
    int32_t y = top + port_text_ascent();

    SavedClip clip(dc);
    clip_port_intersect_rect(r);
    while (length > 0) {
        TextLine line = single ? single_line(dc, text, length, box_width) : next_wrapped_line(dc, text, length, box_width);
        int32_t x = code == 0 ? r.left : code == 1 ? r.left + (box_width - line.width) / 2 : r.right - line.width;
        port->MoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
        int previous_mode = SetBkMode(dc, port->text_mode);
        SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
        TextOutA(dc, 0, 0, text, static_cast<int>(line.count));
        SetBkMode(dc, previous_mode);
        if (single) break;
        text += line.consumed;
        length -= line.consumed;
        y += h;
    }
}

}  // namespace tolvar
