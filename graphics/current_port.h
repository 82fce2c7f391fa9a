// The current drawing port: one global record over a Windows device
// context, prepared for the graphic object whose coordinates it uses, in
// the manner of QuickDraw's current GrafPort. Every drawing operation draws
// on its DC.
//
// The port is a stack kept on the callers' stacks: each focus copies the
// whole record into the caller's PortRecord, and restore_port copies it
// back, innermost first. A DC the port took itself (owns_dc) belongs to
// that port: it is given back when another port is focused without
// borrowing it or when the port is left, and taken again when a record that
// owns a DC is restored after its DC was given back. A port focused
// relative to the current one borrows its DC; so does a window focused
// while the current port draws on a DC of the same native window (a view
// painted by its system window), which then draws on it as on a DC just
// taken. A DC that goes on from one port to the next keeps what both set
// alike: its pen and font are selected again only when they differ.
//
// A walk that paints port after port on one DC (the views of a system
// window) hands it over lazily: a lazy focus leaves the DC's font as it
// is, for the select of the port's font that the walk makes next, and a
// lazy restore leaves the font, the origin and the clip as the port left
// them, for the next port the walk focuses; the next hand-over compares
// with what the DC holds and sets only what differs. The walk's last
// restore is exact, so that each port holds after the walk what it held
// before. Between a lazy step and the walk's next select or hand-over the
// port draws nothing but fills and shapes; settle_port_dc gives it its
// font and origin for anything else (an image method run there).
//
// How a window finds its DC and origin in the window tree belongs to the
// window layer (focus_port); this layer keeps the record and its DC.
#pragma once

#include <windows.h>

#include <cstdint>

#include "graphics/colours.h"

namespace tolvar {

class GraphicObject;

struct PortRecord {
    GraphicObject* port_object;  // whose coordinates, pen and colours; may be null for an offscreen
    GraphicObject* print_port;   // the window being printed, null otherwise; focusing keeps it
    GraphicObject* drawable;     // what provided the DC: the port object or an offscreen
    HDC dc;                      // null when no port is current
    int32_t origin_h;            // device x of the port object's x = 0
    int32_t origin_v;
    POINT saved_window_origin;   // the DC's window origin before prepare_port_dc
    RGBColor saved_fore_color;   // in a saved copy: the foreground of the port object then current
    uint8_t owns_dc;             // the port took the DC itself and gives it back
    // How an owned DC was taken, to give it back and take it again.
    uint8_t whole_window_dc;     // GetWindowDC rather than GetDC
    HWND dc_window;              // the window it was taken from
    // Set by a focus that gave back the DC of the record it saved, so that
    // restoring that record takes its DC again.
    uint8_t saved_dc_given_back;
    // The port draws on the window DC of the record it saved, which owns
    // it, set back first as a DC just taken.
    uint8_t borrowed_window_dc;
};

enum class HandOver : uint8_t { exact, lazy };

// All zero at start: no port object, no DC.
extern PortRecord current_port;

// Sets up the DC of current_port for the object: the window origin from
// the port's origin, the application palette, a pen made from the object's
// pen, baseline text alignment with the current position, the object's
// font, no clip.
void prepare_port_dc(GraphicObject* object);
// Undoes prepare_port_dc (origin, pen, font, clip) and gives the DC back
// when the port owns it; the record keeps the dc value. A DC handed over to
// the next port keeps its origin, pen and font for it to compare.
void release_port_dc(GraphicObject* object, bool hand_over = false);
// Selects a pen made of the attributes into the DC and deletes the one it
// replaces; nothing when the DC holds the pen the ports made last, made of
// the same attributes.
void replace_port_pen(HDC dc, const LOGPEN& pen);
// Selects the object (of the kind, OBJ_FONT or OBJ_BRUSH) into the DC
// unless the DC holds it already.
void select_if_other(HDC dc, UINT kind, HGDIOBJ object);

// The first steps of every focus: the whole record copied into saved, with
// the foreground colour of its port object, and its DC set down, given
// back unless the new port borrows it (keep_dc), handed over as it is to a
// port that draws on it next (hand_over).
void leave_current_port(PortRecord& saved, bool keep_dc, bool hand_over = false);
// A window's port on a DC of the native window source (the whole window's
// with whole), at the device origin given: the current port's DC when it
// is a DC of that window, borrowed; else a DC taken, none without source.
void focus_window_dc(GraphicObject* view, PortRecord& saved, HWND source, bool whole, POINT origin,
                     HandOver how = HandOver::exact);
// A port that draws on the current port's DC, at the device origin given.
void focus_borrowed_dc(GraphicObject* view, PortRecord& saved, POINT origin, HandOver how = HandOver::exact);

// Makes the memory DC of the offscreen the current DC, with the view (or
// null) as the port object, at the origin given: (0, 0), or for a view
// drawing into the offscreen of another window (its owner), the view's
// origin in the owner's coordinates.
void focus_offscreen_port(GraphicObject* offscreen, PortRecord& saved, GraphicObject* view, POINT origin = {0, 0});

// Leaves the port that the matching focus made current (left: its view or
// offscreen) and puts saved back; the object left takes the foreground
// colour the restored port object had when the focus was made.
void restore_port(GraphicObject* left, PortRecord& saved, HandOver how = HandOver::exact);

// The current port's font and origin put into its DC where it holds
// others (after a lazy hand-over).
void settle_port_dc();

// Gives back the DC the current port took itself, if any, and forgets it
// (the error reporters call it before they unwind).
void release_current_port();

// A port on a DC that someone else owns (an offscreen's memory DC, a paint
// or printer DC) for the life of a scope: the whole record is kept, the
// object draws on the DC at the origin given (the DC's logical
// coordinates of the object's 0, 0), and the record is put back. A port
// on the same DC already is left first and prepared again after, with its
// own pen and font.
class PortOnDc {
public:
    PortOnDc(GraphicObject* object, HDC dc, POINT origin = {0, 0});
    ~PortOnDc();
    PortOnDc(const PortOnDc&) = delete;
    PortOnDc& operator=(const PortOnDc&) = delete;

private:
    GraphicObject* object_;
    HDC dc_;
    PortRecord saved_;
};

}  // namespace tolvar
