// The PICT opcodes as GDI calls. The drawing keeps its own pen record and
// pattern; the DC's state it changes (drawing mode, clip, pen, brush,
// colours, stretch mode, current position) is kept at the start and put
// back at the end, however the drawing ends. Paint shapes other than
// rectangles use the brush selected in the DC, which the drawing starts
// with its pattern's (a fresh DC holds a white brush).
#include "graphics/pict/pict_interpreter.h"

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "graphics/colours.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"
#include "graphics/pict/pict_opcodes.h"
#include "graphics/pict/pict_pixmaps.h"
#include "graphics/pict/pict_reader.h"
#include "system/resource_manager.h"

namespace tolvar {

namespace {

constexpr uint8_t BLACK_BYTES[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t WHITE_BYTES[8] = {0, 0, 0, 0, 0, 0, 0, 0};
constexpr COLORREF WHITE = RGB(255, 255, 255);

bool same_pattern(const uint8_t bytes[8], const Pattern* global, const uint8_t fallback[8]) {
    return std::memcmp(bytes, global ? global->bytes : fallback, 8) == 0;
}

HGDIOBJ brush_of(const Pattern* p, int stock) {
    return p && p->brush ? static_cast<HGDIOBJ>(p->brush) : GetStockObject(stock);
}

// The mapped rect of the last rect-reading opcode, for the same-shape
// opcodes; it survives from one drawing to the next.
RECT last_rect{0, 0, 0, 0};

RECT normalised(RECT r) {
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
}

class PictDrawing {
public:
    PictDrawing(HDC dc, PictReader& in, int version, const RECT& destination, POINT offset);
    ~PictDrawing();
    PictDrawing(const PictDrawing&) = delete;
    PictDrawing& operator=(const PictDrawing&) = delete;

    void run();
    bool out_of_memory() const { return out_of_memory_; }

private:
    bool play(uint16_t opcode);
    bool pixel_map(uint16_t opcode);
    void clip();
    void new_pen();
    bool set_pattern(bool pen_too);
    void line_to(POINT from, POINT to);
    void rect_shape(int kind, const RECT& r);
    void round_rect_shape(int kind, const RECT& r);
    void oval_shape(int kind, const RECT& r);
    void arc_shape(int kind, const RECT& r);
    void polygon(bool paint);

    // Draws with the pen, brush and drawing mode given (null or 0: those
    // in place), the previous ones selected again after.
    template <class Draw>
    void with_tools(HGDIOBJ pen, HGDIOBJ brush, int rop2, Draw draw) {
        HGDIOBJ old_pen = pen ? SelectObject(dc_, pen) : nullptr;
        HGDIOBJ old_brush = brush ? SelectObject(dc_, brush) : nullptr;
        int old_rop2 = rop2 ? SetROP2(dc_, rop2) : 0;
        draw();
        if (old_rop2) SetROP2(dc_, old_rop2);
        if (old_brush) SelectObject(dc_, old_brush);
        if (old_pen) SelectObject(dc_, old_pen);
    }
    HGDIOBJ pattern_brush() const { return brush_of(pattern_, BLACK_BRUSH); }
    // Erasing paints white whatever the background colour: a solid brush,
    // since a pattern brush's clear bits take the DC's background colour.
    static HGDIOBJ white_brush() { return GetStockObject(WHITE_BRUSH); }

    HDC dc_;
    PictReader& in_;
    int version_;
    RECT destination_;         // as given, for the scale
    RECT clip_destination_;    // its normalised form, for the clip
    POINT offset_;  // destination top-left minus picture frame top-left
    POINT pen_location_{0, 0};
    LOGPEN pen_{PS_INSIDEFRAME, POINT{1, 0}, 0};
    Pattern* pattern_ = nullptr;
    COLORREF background_ = WHITE;
    SIZE oval_{0, 0};
    bool out_of_memory_ = false;

    // What the DC held at the start.
    int saved_rop2_;
    HRGN saved_clip_;  // null when the DC had no clip region
    bool clip_seen_ = false;
    HGDIOBJ saved_pen_;
    HGDIOBJ saved_brush_;
    HPEN own_pen_ = nullptr;  // the drawing's pen, selected while it exists
    COLORREF saved_text_colour_, saved_background_colour_;
    int saved_stretch_mode_;
    POINT saved_position_;
};

PictDrawing::PictDrawing(HDC dc, PictReader& in, int version, const RECT& destination, POINT offset)
    : dc_(dc),
      in_(in),
      version_(version),
      destination_(destination),
      clip_destination_(normalised(destination)),
      offset_(offset) {
    saved_rop2_ = SetROP2(dc_, R2_COPYPEN);
    saved_clip_ = CreateRectRgn(0, 0, 0, 0);
    if (saved_clip_ && GetClipRgn(dc_, saved_clip_) != 1) {
        DeleteObject(saved_clip_);
        saved_clip_ = nullptr;
    }
    saved_pen_ = GetCurrentObject(dc_, OBJ_PEN);
    saved_brush_ = GetCurrentObject(dc_, OBJ_BRUSH);
    saved_text_colour_ = GetTextColor(dc_);
    saved_background_colour_ = GetBkColor(dc_);
    saved_stretch_mode_ = GetStretchBltMode(dc_);
    GetCurrentPositionEx(dc_, &saved_position_);
    uint8_t black[8];
    std::memcpy(black, BLACK_BYTES, 8);
    GetIndPattern(black, 0, 1);
    pattern_ = try_new_pattern(black);
    if (!pattern_) out_of_memory_ = true;
    SelectObject(dc_, pattern_brush());
}

PictDrawing::~PictDrawing() {
    SetROP2(dc_, saved_rop2_);
    if (clip_seen_) SelectClipRgn(dc_, saved_clip_);
    if (saved_clip_) DeleteObject(saved_clip_);
    SelectObject(dc_, black_pattern ? static_cast<HGDIOBJ>(black_pattern->brush) : saved_brush_);
    dispose_pattern(pattern_);
    if (own_pen_) {
        SelectObject(dc_, saved_pen_);
        DeleteObject(own_pen_);
    }
    SetTextColor(dc_, saved_text_colour_);
    SetBkColor(dc_, saved_background_colour_);
    SetStretchBltMode(dc_, saved_stretch_mode_);
    MoveToEx(dc_, saved_position_.x, saved_position_.y, nullptr);
}

void PictDrawing::run() {
    if (out_of_memory_) return;
    for (;;) {
        uint16_t opcode = version_ == 2 ? in_.read_word() : in_.read_byte();
        if (in_.damaged) return;
        PictOpcode entry = pict_opcode(opcode);
        if (entry.data == PictData::end) return;
        if (entry.data == PictData::pixel_map) {
            if (!pixel_map(opcode)) return;
            continue;
        }
        int64_t length = pict_data_length(in_, entry, version_);
        if (length < 0 || !in_.has(length)) return;
        const uint8_t* next = in_.position + length;
        if (!play(opcode)) return;
        in_.position = next;
    }
}

bool PictDrawing::pixel_map(uint16_t opcode) {
    if (pict_pixmap_opcode(in_, opcode, offset_.x, offset_.y) == PIXMAP_NO_MEMORY) {
        out_of_memory_ = true;
        return false;
    }
    if (in_.damaged) return false;
    // Version 2 keeps its opcodes at even offsets.
    if (version_ == 2 && (in_.offset() & 1) && in_.bytes_left()) ++in_.position;
    return true;
}

// Acts on an opcode whose data is all there; false ends the drawing.
bool PictDrawing::play(uint16_t opcode) {
    PictReader& in = in_;
    switch (opcode) {
    case PICT_CLIP: clip(); break;
    case PICT_PN_SIZE: {
        int16_t v = in.read_short(), h = in.read_short();
        pen_.lopnWidth.x = h;
        if (h == 0 || v == 0) pen_.lopnStyle = PS_NULL;
        else if (pattern_ && (same_pattern(pattern_->bytes, black_pattern, BLACK_BYTES) ||
                              same_pattern(pattern_->bytes, white_pattern, WHITE_BYTES)))
            pen_.lopnStyle = PS_INSIDEFRAME;
        else pen_.lopnStyle = PS_DOT;
        new_pen();
        break;
    }
    case PICT_PN_MODE: {
        uint16_t mode = in.read_word();
        SetROP2(dc_, mode == 9 ? R2_MASKPEN : mode == 10 ? R2_NOTXORPEN : R2_COPYPEN);
        break;
    }
    case PICT_PN_PAT: return set_pattern(true);
    case PICT_FILL_PAT: return set_pattern(false);
    case PICT_OV_SIZE: {
        int16_t v = in.read_short(), h = in.read_short();
        oval_ = SIZE{h, v};
        break;
    }
    case PICT_ORIGIN: {
        int16_t dh = in.read_short(), dv = in.read_short();
        if (dh || dv) {
            in.origin_left = static_cast<int16_t>(in.origin_left + dh);
            in.origin_top = static_cast<int16_t>(in.origin_top + dv);
            in.offsetting = true;
        }
        break;
    }
    case PICT_RGB_FG_COL:
    case PICT_RGB_BK_COL: {
        uint16_t r = in.read_word(), g = in.read_word(), b = in.read_word();
        COLORREF c = rgb_color_to_colorref(RGBColor{r, g, b});
        if (opcode == PICT_RGB_BK_COL) {
            background_ = c;
            SetBkColor(dc_, c);
        } else {
            pen_.lopnColor = c;
            new_pen();
            SetTextColor(dc_, c);
        }
        break;
    }
    case PICT_LINE: {
        POINT from = in.read_point();
        line_to(from, in.read_point());
        break;
    }
    case PICT_LINE_FROM: line_to(pen_location_, in.read_point()); break;
    case PICT_SHORT_LINE: {
        int16_t v = in.read_short(), h = in.read_short();
        int8_t dh = static_cast<int8_t>(in.read_byte()), dv = static_cast<int8_t>(in.read_byte());
        POINT from{in.map_h(h), in.map_v(v)};
        line_to(from, POINT{in.map_h(static_cast<int16_t>(h + dh)), in.map_v(static_cast<int16_t>(v + dv))});
        break;
    }
    case PICT_SHORT_LINE_FROM: {
        int8_t dh = static_cast<int8_t>(in.read_byte()), dv = static_cast<int8_t>(in.read_byte());
        line_to(pen_location_, POINT{pen_location_.x + in.scale_dh(dh), pen_location_.y + in.scale_dv(dv)});
        break;
    }
    case PICT_HEADER: {
        if (in.read_word() != 0xFFFE) break;
        in.skip(10);
        int16_t top = in.read_short(), left = in.read_short();
        int16_t bottom = in.read_short(), right = in.read_short();
        // A source rect without width or height draws nothing.
        return in.set_scale(right - left, bottom - top, destination_);
    }
    case PICT_FRAME_POLY:
    case PICT_PAINT_POLY: polygon(opcode == PICT_PAINT_POLY); break;
    default:
        if (opcode >= PICT_FRAME_RECT && opcode <= PICT_FILL_SAME_RECT) {
            if (opcode < PICT_FRAME_SAME_RECT) last_rect = in.read_rect();
            rect_shape(opcode & PICT_VERB, last_rect);
        } else if (opcode >= PICT_FRAME_RRECT && opcode <= PICT_ERASE_SAME_RRECT) {
            if (opcode < PICT_FRAME_SAME_RRECT) last_rect = in.read_rect();
            round_rect_shape(opcode & PICT_VERB, last_rect);
        } else if (opcode >= PICT_FRAME_OVAL && opcode <= PICT_FILL_SAME_OVAL) {
            if (opcode < PICT_FRAME_SAME_OVAL) last_rect = in.read_rect();
            oval_shape(opcode & PICT_VERB, last_rect);
        } else if (opcode >= PICT_FRAME_ARC && opcode <= PICT_FILL_SAME_ARC) {
            if (opcode < PICT_FRAME_SAME_ARC) last_rect = in.read_rect();
            arc_shape(opcode & PICT_VERB, last_rect);
        }
        // Everything else in the table is skipped whole.
        break;
    }
    return !out_of_memory_;
}

// The clip becomes the caller's clip cut to the region's bounding rect
// and the destination.
void PictDrawing::clip() {
    in_.skip(2);
    RECT bounds = in_.read_rect();
    RECT r = intersect_rect(normalised(bounds), clip_destination_);
    SelectClipRgn(dc_, saved_clip_);
    IntersectClipRect(dc_, r.left, r.top, r.right, r.bottom);
    clip_seen_ = true;
}

// The DC's pen until the next change; the one it replaces is deleted
// unless it was the caller's.
void PictDrawing::new_pen() {
    HPEN pen = CreatePenIndirect(&pen_);
    if (!pen) return;
    SelectObject(dc_, pen);
    if (own_pen_) DeleteObject(own_pen_);
    own_pen_ = pen;
}

// PnPat and FillPat: pen and fill patterns are one pattern.
bool PictDrawing::set_pattern(bool pen_too) {
    Pattern* p = try_new_pattern(in_.position);
    if (!p) {
        out_of_memory_ = true;
        return false;
    }
    SelectObject(dc_, brush_of(black_pattern, BLACK_BRUSH));
    dispose_pattern(pattern_);
    pattern_ = p;
    if (pen_too) {
        pen_.lopnStyle = PS_INSIDEFRAME;
        if (same_pattern(p->bytes, black_pattern, BLACK_BYTES)) {
            if (pen_.lopnColor == WHITE) pen_.lopnColor = 0;
        } else if (same_pattern(p->bytes, white_pattern, WHITE_BYTES)) {
            pen_.lopnColor = GetNearestColor(dc_, background_);
        } else {
            pen_.lopnStyle = PS_DOT;
            if (pen_.lopnColor == WHITE) pen_.lopnColor = 0;
        }
        new_pen();
    }
    SelectObject(dc_, pattern_brush());
    return true;
}

void PictDrawing::line_to(POINT from, POINT to) {
    MoveToEx(dc_, from.x, from.y, nullptr);
    LineTo(dc_, to.x, to.y);
    pen_location_ = to;
}

void PictDrawing::rect_shape(int kind, const RECT& r) {
    switch (kind) {
    case 0:
        with_tools(nullptr, GetStockObject(NULL_BRUSH), 0, [&] { Rectangle(dc_, r.left, r.top, r.right, r.bottom); });
        break;
    case 1:
    case 4: FillRect(dc_, &r, static_cast<HBRUSH>(pattern_brush())); break;
    case 2: with_tools(nullptr, nullptr, R2_COPYPEN, [&] { FillRect(dc_, &r, static_cast<HBRUSH>(white_brush())); }); break;
    case 3: InvertRect(dc_, &r); break;
    }
}

void PictDrawing::round_rect_shape(int kind, const RECT& r) {
    auto draw = [&] { RoundRect(dc_, r.left, r.top, r.right, r.bottom, oval_.cx, oval_.cy); };
    switch (kind) {
    case 0: with_tools(nullptr, GetStockObject(NULL_BRUSH), 0, draw); break;
    case 1: draw(); break;
    case 2:
        with_tools(nullptr, white_brush(), R2_COPYPEN, draw);
        SelectObject(dc_, pattern_brush());
        break;
    }
}

void PictDrawing::oval_shape(int kind, const RECT& r) {
    auto draw = [&] { Ellipse(dc_, r.left, r.top, r.right, r.bottom); };
    HGDIOBJ null_pen = GetStockObject(NULL_PEN);
    switch (kind) {
    case 0: with_tools(nullptr, GetStockObject(NULL_BRUSH), 0, draw); break;
    case 1: draw(); break;
    case 2: with_tools(null_pen, white_brush(), 0, draw); break;
    case 3: with_tools(null_pen, GetStockObject(BLACK_BRUSH), R2_NOT, draw); break;
    case 4: with_tools(null_pen, pattern_brush(), 0, draw); break;
    }
}

void PictDrawing::arc_shape(int kind, const RECT& r) {
    int16_t start = in_.read_short(), angle = in_.read_short();
    if (angle == 0) return;
    POINT from, to;
    arc_angles_to_points(r, start, angle, from, to);
    auto pie = [&] { Pie(dc_, r.left, r.top, r.right, r.bottom, from.x, from.y, to.x, to.y); };
    HGDIOBJ null_pen = GetStockObject(NULL_PEN);
    switch (kind) {
    case 0: Arc(dc_, r.left, r.top, r.right, r.bottom, from.x, from.y, to.x, to.y); break;
    case 1: pie(); break;
    case 2: with_tools(null_pen, white_brush(), 0, pie); break;
    case 3: with_tools(null_pen, GetStockObject(BLACK_BRUSH), R2_NOT, pie); break;
    case 4: with_tools(null_pen, pattern_brush(), 0, pie); break;
    }
}

// framePoly: an open polyline in the pen; paintPoly: the filled polygon in
// the selected brush, without its outline.
void PictDrawing::polygon(bool paint) {
    uint32_t count = (in_.read_word() - 10u) / 4;
    in_.skip(8);
    if (count == 0) return;
    if (!paint) {
        POINT p = in_.read_point();
        MoveToEx(dc_, p.x, p.y, nullptr);
        for (uint32_t i = 1; i < count; ++i) {
            p = in_.read_point();
            LineTo(dc_, p.x, p.y);
        }
        return;
    }
    auto* points = static_cast<POINT*>(std::malloc(count * sizeof(POINT)));
    if (!points) {
        out_of_memory_ = true;
        return;
    }
    for (uint32_t i = 0; i < count; ++i) points[i] = in_.read_point();
    with_tools(GetStockObject(NULL_PEN), nullptr, 0, [&] { Polygon(dc_, points, static_cast<int>(count)); });
    std::free(points);
}

}  // namespace

void pict_interpreter(const uint8_t* bytes, uint32_t length, const RECT& destination) {
    HDC dc = current_port.dc;
    if (!dc || !bytes) return;
    int version = pict_version(bytes, length);
    if (!version) return;
    int16_t top = static_cast<int16_t>(read_be16(bytes + 2)), left = static_cast<int16_t>(read_be16(bytes + 4));
    int16_t bottom = static_cast<int16_t>(read_be16(bytes + 6)), right = static_cast<int16_t>(read_be16(bytes + 8));
    PictReader in(bytes, length);
    // The frame's size in 16-bit arithmetic, as the picture stored it.
    if (!in.set_scale(static_cast<int16_t>(right - left), static_cast<int16_t>(bottom - top), destination)) return;
    in.destination_left = static_cast<int16_t>(destination.left);
    in.destination_top = static_cast<int16_t>(destination.top);
    in.origin_left = left;
    in.origin_top = top;
    in.offsetting = left != in.destination_left || top != in.destination_top;
    in.position += pict_first_opcode(version);
    bool out_of_memory;
    {
        PictDrawing drawing(dc, in, version, destination, POINT{destination.left - left, destination.top - top});
        drawing.run();
        out_of_memory = drawing.out_of_memory();
    }
    if (out_of_memory) raise_error(ERR_MEMORY, nil);
}

}  // namespace tolvar
