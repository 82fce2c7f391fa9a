#include "graphics/current_port.h"

#include "graphics/graphic_object.h"
#include "graphics/palette.h"

namespace tolvar {

PortRecord current_port = {};

namespace {

// The pen the ports made and selected last, with the DC it went into and
// what it was made of: a DC that still holds it is not given another like
// it.
struct MadePen {
    HDC dc;
    HGDIOBJ pen;
    LOGPEN made;
} made_pen{};

bool same_pen(const LOGPEN& a, const LOGPEN& b) {
    return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x && a.lopnWidth.y == b.lopnWidth.y &&
           a.lopnColor == b.lopnColor;
}

bool holds_pen(HDC dc, const LOGPEN& pen) {
    return made_pen.dc == dc && made_pen.pen && same_pen(made_pen.made, pen) &&
           GetCurrentObject(dc, OBJ_PEN) == made_pen.pen;
}

HPEN make_pen(HDC dc, const LOGPEN& pen) {
    HPEN made = CreatePenIndirect(&pen);
    made_pen = MadePen{dc, made, pen};
    return made;
}

// The pen the ports selected taken out of the DC and deleted.
void drop_port_pen(HDC dc) {
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    if (pen == made_pen.pen) made_pen = MadePen{};
}

void settle_origin(HDC dc) {
    POINT now;
    GetWindowOrgEx(dc, &now);
    if (now.x != -current_port.origin_h || now.y != -current_port.origin_v) {
        SetWindowOrgEx(dc, -current_port.origin_h, -current_port.origin_v, nullptr);
    }
}

void settle_font(HDC dc, const GraphicObject* object) {
    select_if_other(dc, OBJ_FONT, object->font ? static_cast<HGDIOBJ>(object->font) : GetStockObject(SYSTEM_FONT));
}

// What a hand-over leaves as the port left it.
enum Kept : unsigned { KEEP_NOTHING = 0, KEEP_FONT = 1, KEEP_ORIGIN = 2 };

// A DC that a port hands on to the next: its origin, pen and font set for
// the object, each only where it differs, unless kept; release_port_dc
// left it with the origin of the port left, whose own origin before it
// (kept) is the one to put back at the end, and without clip unless the
// hand-over was lazy.
void take_over_port_dc(GraphicObject* object, POINT origin_before, unsigned kept = KEEP_NOTHING) {
    HDC dc = current_port.dc;
    current_port.saved_window_origin = origin_before;
    if (!(kept & KEEP_ORIGIN)) settle_origin(dc);
    select_application_palette(dc);
    replace_port_pen(dc, object->pen);
    SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
    if (!(kept & KEEP_FONT)) settle_font(dc, object);
}

// What the drawing may have left in a window DC set back as GetDC gives it
// (a common DC comes back reset when it is taken again), so that a port
// that borrows its system window's DC draws as on a DC of its own.
void reset_as_taken(HDC dc) {
    if (GetMapMode(dc) != MM_TEXT) SetMapMode(dc, MM_TEXT);
    POINT p;
    if (GetViewportOrgEx(dc, &p) && (p.x || p.y)) SetViewportOrgEx(dc, 0, 0, nullptr);
    if (GetGraphicsMode(dc) != GM_COMPATIBLE) {
        ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
        SetGraphicsMode(dc, GM_COMPATIBLE);
    }
    if (GetLayout(dc) != 0) SetLayout(dc, 0);
    if (GetTextColor(dc) != RGB(0, 0, 0)) SetTextColor(dc, RGB(0, 0, 0));
    if (GetBkColor(dc) != RGB(255, 255, 255)) SetBkColor(dc, RGB(255, 255, 255));
    if (GetBkMode(dc) != OPAQUE) SetBkMode(dc, OPAQUE);
    if (GetROP2(dc) != R2_COPYPEN) SetROP2(dc, R2_COPYPEN);
    if (GetPolyFillMode(dc) != ALTERNATE) SetPolyFillMode(dc, ALTERNATE);
    if (GetStretchBltMode(dc) != BLACKONWHITE) SetStretchBltMode(dc, BLACKONWHITE);
    if (GetTextCharacterExtra(dc) != 0) SetTextCharacterExtra(dc, 0);
    if (GetArcDirection(dc) != AD_COUNTERCLOCKWISE) SetArcDirection(dc, AD_COUNTERCLOCKWISE);
    if (GetBrushOrgEx(dc, &p) && (p.x || p.y)) SetBrushOrgEx(dc, 0, 0, nullptr);
    if (GetCurrentPositionEx(dc, &p) && (p.x || p.y)) MoveToEx(dc, 0, 0, nullptr);
    select_if_other(dc, OBJ_BRUSH, GetStockObject(WHITE_BRUSH));
}

void give_back_dc() { ReleaseDC(current_port.dc_window, current_port.dc); }

}  // namespace

void select_if_other(HDC dc, UINT kind, HGDIOBJ object) {
    if (GetCurrentObject(dc, kind) != object) SelectObject(dc, object);
}

void replace_port_pen(HDC dc, const LOGPEN& pen) {
    if (holds_pen(dc, pen)) return;
    DeleteObject(SelectObject(dc, make_pen(dc, pen)));
}

void prepare_port_dc(GraphicObject* object) {
    HDC dc = current_port.dc;
    SetWindowOrgEx(dc, -current_port.origin_h, -current_port.origin_v, &current_port.saved_window_origin);
    select_application_palette(dc);
    SelectObject(dc, make_pen(dc, object->pen));
    SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
    if (object->font) SelectObject(dc, object->font);
    SelectClipRgn(dc, nullptr);
}

void release_port_dc(GraphicObject*, bool hand_over) {
    HDC dc = current_port.dc;
    if (!dc) return;
    if (!hand_over) {
        SetWindowOrgEx(dc, current_port.saved_window_origin.x, current_port.saved_window_origin.y, nullptr);
        drop_port_pen(dc);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
    }
    SelectClipRgn(dc, nullptr);
    if (current_port.owns_dc) give_back_dc();
}

void settle_port_dc() {
    HDC dc = current_port.dc;
    GraphicObject* object = current_port.port_object ? current_port.port_object : current_port.drawable;
    if (!dc || !object) return;
    settle_origin(dc);
    settle_font(dc, object);
}

void leave_current_port(PortRecord& saved, bool keep_dc, bool hand_over) {
    saved = current_port;
    bool given_back = false;
    if (current_port.dc) {
        if (current_port.port_object) saved.saved_fore_color = current_port.port_object->fore_color;
        uint8_t owns = current_port.owns_dc;
        if (keep_dc) current_port.owns_dc = 0;
        release_port_dc(current_port.drawable, hand_over);
        current_port.owns_dc = owns;
        given_back = owns && !keep_dc;
    }
    current_port.saved_dc_given_back = given_back;
    current_port.borrowed_window_dc = 0;
}

void focus_window_dc(GraphicObject* view, PortRecord& saved, HWND source, bool whole, POINT origin, HandOver how) {
    bool borrow = source && current_port.dc && current_port.dc_window == source &&
                  current_port.whole_window_dc == static_cast<uint8_t>(whole);
    leave_current_port(saved, borrow, borrow);
    current_port.port_object = view;
    current_port.drawable = view;
    current_port.origin_h = origin.x;
    current_port.origin_v = origin.y;
    if (borrow) {
        current_port.owns_dc = 0;
        current_port.borrowed_window_dc = 1;
        reset_as_taken(current_port.dc);
        take_over_port_dc(view, saved.saved_window_origin, how == HandOver::lazy ? KEEP_FONT : KEEP_NOTHING);
        return;
    }
    current_port.dc = !source ? nullptr : whole ? GetWindowDC(source) : GetDC(source);
    current_port.owns_dc = current_port.dc != nullptr;
    current_port.dc_window = source;
    current_port.whole_window_dc = whole;
    if (current_port.dc) prepare_port_dc(view);
}

void focus_borrowed_dc(GraphicObject* view, PortRecord& saved, POINT origin, HandOver how) {
    leave_current_port(saved, true, true);
    current_port.port_object = view;
    current_port.drawable = view;
    current_port.owns_dc = 0;
    current_port.origin_h = origin.x;
    current_port.origin_v = origin.y;
    if (current_port.dc) {
        take_over_port_dc(view, saved.saved_window_origin, how == HandOver::lazy ? KEEP_FONT : KEEP_NOTHING);
    }
}

void focus_offscreen_port(GraphicObject* offscreen, PortRecord& saved, GraphicObject* view, POINT origin) {
    // A memory DC the current port draws on already is handed on.
    bool same_dc = current_port.dc && current_port.dc == offscreen->own_dc && !current_port.owns_dc;
    leave_current_port(saved, false, same_dc);
    current_port.port_object = view;
    current_port.drawable = offscreen;
    current_port.owns_dc = 0;
    current_port.whole_window_dc = 0;
    current_port.dc_window = nullptr;
    current_port.dc = offscreen->own_dc;
    current_port.origin_h = origin.x;
    current_port.origin_v = origin.y;
    if (!current_port.dc) return;
    if (same_dc) take_over_port_dc(offscreen, saved.saved_window_origin);
    else prepare_port_dc(offscreen);
}

void restore_port(GraphicObject* left, PortRecord& saved, HandOver how) {
    GraphicObject* restored = saved.port_object ? saved.port_object : saved.drawable;
    // The DC goes on from the port left to the one restored when the left
    // one drew on it without owning it; a borrowed window DC that an error
    // report took out of the left port is taken over as it was left.
    bool borrowed = current_port.borrowed_window_dc;
    bool same_dc = current_port.dc && current_port.dc == saved.dc && !current_port.owns_dc &&
                   !current_port.saved_dc_given_back;
    bool hand_over = restored && saved.dc && (same_dc || (borrowed && !current_port.dc));
    bool lazy = hand_over && same_dc && how == HandOver::lazy;
    if (!lazy) release_port_dc(left, hand_over);
    bool take_again = saved.owns_dc && current_port.saved_dc_given_back;
    current_port = saved;
    if (take_again) {
        // Never the whole screen: a record without a window gets no DC.
        HWND w = current_port.dc_window;
        current_port.dc = !w ? nullptr : current_port.whole_window_dc ? GetWindowDC(w) : GetDC(w);
        if (!current_port.dc) current_port.owns_dc = 0;
    }
    if (!current_port.dc) return;
    if (hand_over) {
        if (borrowed) reset_as_taken(current_port.dc);
        take_over_port_dc(restored, saved.saved_window_origin, lazy ? KEEP_FONT | KEEP_ORIGIN : KEEP_NOTHING);
    } else if (restored) {
        prepare_port_dc(restored);
    }
    // The colour was saved only when the record had a port object.
    if (current_port.port_object && left) left->RGBForeColor(saved.saved_fore_color);
}

void release_current_port() {
    if (!current_port.dc) return;
    if (current_port.owns_dc) {
        drop_port_pen(current_port.dc);
        give_back_dc();
    } else if (current_port.borrowed_window_dc) {
        // The DC stays its owner's, as this port left it; it draws no more.
        release_port_dc(current_port.drawable);
    } else {
        return;
    }
    current_port.dc = nullptr;
    current_port.owns_dc = 0;
}

PortOnDc::PortOnDc(GraphicObject* object, HDC dc, POINT origin) : object_(object), dc_(dc), saved_(current_port) {
    // A port on the same DC already (a window printed inside with-printer)
    // gives its pen back now and is prepared again at the end, as a focus
    // leaves and restores it; else its pen would be lost under this one's.
    if (dc && current_port.dc == dc) {
        uint8_t owns = current_port.owns_dc;
        current_port.owns_dc = 0;
        release_port_dc(current_port.drawable);
        current_port.owns_dc = owns;
    }
    current_port.port_object = object;
    current_port.drawable = object;
    current_port.dc = dc;
    current_port.owns_dc = 0;
    current_port.whole_window_dc = 0;
    current_port.dc_window = nullptr;
    current_port.origin_h = origin.x;
    current_port.origin_v = origin.y;
    current_port.saved_dc_given_back = 0;
    current_port.borrowed_window_dc = 0;
    if (dc) prepare_port_dc(object);
}

PortOnDc::~PortOnDc() {
    // The DC is forgotten when it was deleted meanwhile (a print job
    // aborted): a port kept on it forgets it too.
    bool forgotten = current_port.dc != dc_;
    release_port_dc(object_);
    current_port = saved_;
    if (!dc_ || current_port.dc != dc_) return;
    if (forgotten) {
        current_port.dc = nullptr;
        return;
    }
    GraphicObject* restored = current_port.port_object ? current_port.port_object : current_port.drawable;
    if (restored) prepare_port_dc(restored);
}

}  // namespace tolvar
