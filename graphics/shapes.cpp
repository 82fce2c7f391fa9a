// QuickDraw's lines, text and shapes over GDI, on the DC of the current
// port. Every brush or pen selected for one shape is selected out again.
//
// GDI centres a wide pen on the line where QuickDraw hangs it below and to
// the right of the point: MoveTo and LineTo add half the pen's width, and
// Move and Line inherit it through the current position. The pen is
// PS_INSIDEFRAME, so framed shapes keep their outline inside the rect.
#include <cmath>
#include <cstring>

#include "graphics/current_port.h"
#include "graphics/dc_objects.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"

namespace tolvar {

static HDC port_dc() { return current_port.dc; }

static HBRUSH brush_of(const Pattern* p) { return p ? p->brush : nullptr; }

HBRUSH GraphicObject::paint_brush() const { return brush_of(pattern ? pattern : black_pattern); }

void GraphicObject::Move(int16_t dh, int16_t dv) {
    HDC dc = port_dc();
    POINT p;
    if (!dc || !GetCurrentPositionEx(dc, &p)) return;
    MoveToEx(dc, p.x + dh, p.y + dv, nullptr);
}

void GraphicObject::MoveTo(int16_t h, int16_t v) {
    int32_t half = pen.lopnWidth.x / 2;
    if (HDC dc = port_dc()) MoveToEx(dc, h + half, v + half, nullptr);
}

void GraphicObject::Line(int16_t dh, int16_t dv) {
    HDC dc = port_dc();
    POINT p;
    if (!dc || !GetCurrentPositionEx(dc, &p)) return;
    ::LineTo(dc, static_cast<int16_t>(p.x + dh), static_cast<int16_t>(p.y + dv));
}

void GraphicObject::LineTo(int16_t h, int16_t v) {
    HDC dc = port_dc();
    if (!dc) return;
    int32_t half = pen.lopnWidth.x / 2;
    ::LineTo(dc, h + half, v + half);
    // GDI leaves the end point out; QuickDraw draws it.
    if (pen.lopnWidth.x == 1) SetPixel(dc, h, v, pen.lopnColor);
}

void GraphicObject::DrawString(const char* text) {
    HDC dc = port_dc();
    if (!dc) return;
    int previous = SetBkMode(dc, text_mode);
    SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
    TextOutA(dc, 0, 0, text, static_cast<uint16_t>(std::strlen(text)));
    SetBkMode(dc, previous);
}

void GraphicObject::FrameRect(const RECT& r) {
    HDC dc = port_dc();
    if (!dc) return;
    if (r.bottom <= r.top + 2) {
        ::FrameRect(dc, &r, brush_of(black_pattern));
        return;
    }
    Selected brush(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

void GraphicObject::FrameOval(const RECT& r) {
    HDC dc = port_dc();
    if (!dc) return;
    Selected brush(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

void GraphicObject::FrameRoundRect(const RECT& r, int16_t oval_width, int16_t oval_height) {
    HDC dc = port_dc();
    if (!dc) return;
    Selected brush(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, r.left, r.top, r.right, r.bottom, oval_width, oval_height);
}

void GraphicObject::FrameArc(const RECT& r, int16_t start_angle, int16_t arc_angle) {
    HDC dc = port_dc();
    if (!dc || arc_angle == 0) return;
    POINT from, to;
    arc_angles_to_points(r, start_angle, arc_angle, from, to);
    Arc(dc, r.left, r.top, r.right, r.bottom, from.x, from.y, to.x, to.y);
}

void GraphicObject::PaintRect(const RECT& r) {
    if (HDC dc = port_dc()) ::FillRect(dc, &r, paint_brush());
}

void GraphicObject::PaintOval(const RECT& r) {
    HDC dc = port_dc();
    if (!dc) return;
    Selected brush(dc, paint_brush());
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

void GraphicObject::PaintRoundRect(const RECT& r, int16_t oval_width, int16_t oval_height) {
    HDC dc = port_dc();
    if (!dc) return;
    Selected brush(dc, paint_brush());
    RoundRect(dc, r.left, r.top, r.right, r.bottom, oval_width, oval_height);
}

void GraphicObject::PaintArc(const RECT& r, int16_t start_angle, int16_t arc_angle) {
    HDC dc = port_dc();
    if (!dc || arc_angle == 0) return;
    POINT from, to;
    arc_angles_to_points(r, start_angle, arc_angle, from, to);
    Selected brush(dc, paint_brush());
    Pie(dc, r.left, r.top, r.right, r.bottom, from.x, from.y, to.x, to.y);
}

void GraphicObject::EraseRect(const RECT& r) {
    HDC dc = port_dc();
    if (!dc) return;
    Rop2 mode(dc, R2_COPYPEN);
    ::FillRect(dc, &r, back_brush ? back_brush : brush_of(white_pattern));
}

void GraphicObject::EraseOval(const RECT& r) {
    HDC dc = port_dc();
    if (!dc) return;
    Selected no_pen(dc, GetStockObject(NULL_PEN));
    Selected brush(dc, back_brush ? back_brush : brush_of(white_pattern));
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

void GraphicObject::InvertRect(const RECT& r) {
    if (HDC dc = port_dc()) ::InvertRect(dc, &r);
}

void GraphicObject::InvertRectHilite(const RECT& r) { InvertRect(r); }

void GraphicObject::InvertOval(const RECT& r) {
    HDC dc = port_dc();
    if (!dc) return;
    Rop2 mode(dc, R2_NOT);
    Selected no_pen(dc, GetStockObject(NULL_PEN));
    Selected brush(dc, GetStockObject(BLACK_BRUSH));
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

void GraphicObject::FillRect(const RECT& r, int16_t) {
    HDC dc = port_dc();
    if (!dc) return;
    SetTextColor(dc, RGB(0xC0, 0xC0, 0xC0));
    ::FillRect(dc, &r, brush_of(gray_pattern));
    SetTextColor(dc, pen.lopnColor);
}

// The brush of the last colour filled is kept for the next fill in it (the
// erase of a window, painted again and again); it is never selected, and
// goes with the process.
void fill_rect_with_color(const RECT& r, const RGBColor& c) {
    static HBRUSH brush = nullptr;
    static COLORREF brush_colour = 0;
    HDC dc = port_dc();
    if (!dc) return;
    COLORREF colour = rgb_color_to_colorref(c);
    if (!brush || colour != brush_colour) {
        HBRUSH made = CreateSolidBrush(colour);
        if (!made) return;
        if (brush) DeleteObject(brush);
        brush = made;
        brush_colour = colour;
    }
    Rop2 mode(dc, R2_COPYPEN);
    ::FillRect(dc, &r, brush);
}

// QuickDraw's degree: the arcs are measured with this value of pi.
static constexpr double QUICKDRAW_DEGREE = 3.14159 / 180;

void arc_angles_to_points(const RECT& r, int16_t start_angle, int16_t arc_angle, POINT& gdi_start, POINT& gdi_end) {
    int16_t w = static_cast<int16_t>(r.right - r.left), h = static_cast<int16_t>(r.bottom - r.top);
    int32_t cx = r.left + w / 2, cy = r.top + h / 2;
    int32_t s = start_angle, a = arc_angle;
    if (a < 0) {
        s += a;
        a = -a;
    }
    // The radius factors are w and h, not their halves: the points lie
    // outside the ellipse, and only their direction from the centre counts.
    auto point_at = [&](int32_t degrees) {
        double rad = (90 - degrees) * QUICKDRAW_DEGREE;
        auto cut = [](double d) { return static_cast<int16_t>(static_cast<int32_t>(d)); };
        return POINT{cut(std::cos(rad) * w + cx), cut(-std::sin(rad) * h + cy)};
    };
    // GDI draws counterclockwise from its start to its end point.
    gdi_start = point_at(s + a);
    gdi_end = point_at(s);
}

}  // namespace tolvar
