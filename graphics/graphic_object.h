// GraphicObject: the drawing state of every drawable native object (the
// windows and views, the offscreens), and the QuickDraw operations that
// draw with it on the DC of the current port.
//
// The operations neither focus nor clip: they are meant to be called while
// a port is current (inside with-drawing, a paint, a focused native path),
// and they act on the DC of current_port whichever object is focused.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"
#include "graphics/colours.h"
#include "library/native_objects.h"

namespace tolvar {

struct Pattern;

class GraphicObject : public InterfaceBase {
public:
    GraphicObject();

    bool is_graphic() const override { return true; }
    // A GDI raster-operation code or one of the transfer modes 36, 39, 41.
    virtual uint32_t get_transfer_mode() { return transfer_mode; }

    // Colours and pens.
    RGBColor GetForeColor() const { return fore_color; }
    RGBColor GetBackColor() const { return back_color; }
    // The colour, the pen made again in it and the DC's text colour.
    void RGBForeColor(const RGBColor& c);
    // The colour, the DC's background colour (its high bytes) and a new
    // background brush.
    void RGBBackColor(const RGBColor& c);
    // A pen made from the object's pen, selected, the one it replaces
    // deleted.
    void select_port_pen();
    // The pen's width, the current position moved by the change of half
    // the width.
    void PenSize(int16_t size);
    // SetROP2 of the current DC; not kept in the object.
    void PenMode(int16_t mode);

    // Lines and text. The pen hangs below and to the right of the point.
    void Move(int16_t dh, int16_t dv);
    void MoveTo(int16_t h, int16_t v);
    void Line(int16_t dh, int16_t dv);
    void LineTo(int16_t h, int16_t v);
    void DrawString(const char* text);

    // Shapes: Frame in the pen, Paint in the pattern (the black pattern
    // when there is none), Erase in the background, Invert by inversion.
    void FrameRect(const RECT& r);
    void FrameOval(const RECT& r);
    void FrameRoundRect(const RECT& r, int16_t oval_width, int16_t oval_height);
    void FrameArc(const RECT& r, int16_t start_angle, int16_t arc_angle);
    void PaintRect(const RECT& r);
    void PaintOval(const RECT& r);
    void PaintRoundRect(const RECT& r, int16_t oval_width, int16_t oval_height);
    void PaintArc(const RECT& r, int16_t start_angle, int16_t arc_angle);
    void EraseRect(const RECT& r);
    void EraseOval(const RECT& r);
    void InvertRect(const RECT& r);
    void InvertRectHilite(const RECT& r);
    void InvertOval(const RECT& r);
    // A light gray and background checkerboard whatever the pattern number.
    void FillRect(const RECT& r, int16_t pattern_number);

    // Polygons (lists of point values): the outline in the pen, closed back
    // to the first point when close_flag is set; the inside in the
    // pattern, filled by winding (the fill mode is left in the DC).
    void FramePoly(Value polygon);
    void PaintPoly(Value polygon);

    uint8_t close_flag = 1;           // a polygon's outline closes; a click zone is a closed shape
    HDC own_dc = nullptr;             // an offscreen's memory DC
    Pattern* pattern = nullptr;       // the Paint pattern; null: black
    uint32_t transfer_mode = SRCCOPY;
    RGBColor fore_color{0, 0, 0};
    RGBColor back_color{65535, 65535, 65535};
    HFONT font = nullptr;             // selected by prepare_port_dc when set
    HBRUSH back_brush = nullptr;      // the Erase brush, owned; null: the white pattern
    LOGPEN pen{PS_INSIDEFRAME, POINT{1, 1}, 0};
    int16_t text_mode = TRANSPARENT;  // the background mode of DrawString
    RECT bounds{0, 0, 0, 0};          // the object's rectangle in its own coordinates
    RECT update_rect{0, 0, 0, 0};     // what an offscreen owner must render again

protected:
    // Deletes what the object alone owns outside the zones: its brush.
    void release_graphic_resources();

private:
    HBRUSH paint_brush() const;
};

// The native object of a language object, as a GraphicObject; error 2 with
// the value when it was never opened or is not drawable.
GraphicObject* port_of(Value language_object);

// The two end points that GDI's Arc and Pie take for QuickDraw's arc from
// the start angle over the arc angle (degrees, 0 at twelve o'clock,
// clockwise): GDI's start point first.
void arc_angles_to_points(const RECT& r, int16_t start_angle, int16_t arc_angle, POINT& gdi_start, POINT& gdi_end);

// Fills the rect with a solid colour.
void fill_rect_with_color(const RECT& r, const RGBColor& c);

}  // namespace tolvar
