/*
 * Keeps the ports that drawing goes to and carries out the QuickDraw calls made on them.
 * port_in_use is the shared state: open_ports sets it to first_port, which also takes over when a
 * port in use goes away, and the drawing calls act on whichever port it names. Ports come from a
 * bitmap with its DC or from a window, and each kind has its own way of being destroyed. A picture
 * is played by the PICT interpreter; if the port has its own bits procedure, pixel maps go through
 * bits_through_port to that procedure, which may call std_bits to do the drawing. Window messages
 * are also turned into player events here, and movie frames into pictures.
 */
#include "ui/movie/engine/engine_graphics.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "core/handles.h"
#include "graphics/pict/pict_interpreter.h"
#include "graphics/pict/pict_pixmaps.h"
#include "graphics/pict/pict_writer.h"
#include "ui/movie/engine/engine_controller.h"
#include "ui/movie/engine/engine_memory.h"

namespace tolvar::engine {

namespace {

RECT rect_of(const qt::QdRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Null, which is also what an unknown reference resolves to, selects first_port, so between
// open_ports and close_ports there is a port to draw in.
void make_port_current(EnginePort* port) { port_in_use = port ? port : first_port; }

// 0x1C: worlds.

qt::OSErr new_gworld_from_hbitmap(qt::GWorldPtr* world, qt::CTabHandle, qt::GDHandle, int32_t, void* bitmap,
                                  void* dc) {
    if (!world) return qt::PARAMETER_ERROR;
    *world = nullptr;
    BITMAP b{};
    if (!bitmap || !dc || GetObjectType(static_cast<HGDIOBJ>(bitmap)) != OBJ_BITMAP ||
        !GetObjectA(static_cast<HGDIOBJ>(bitmap), sizeof b, &b)) {
        return qt::PARAMETER_ERROR;
    }
    auto* port = new (std::nothrow) EnginePort;
    if (!port) return qt::MEMORY_FULL;
    port->bitmap = static_cast<HBITMAP>(bitmap);
    port->dc = static_cast<HDC>(dc);
    // A QdRect runs top, left, bottom, right, so the height comes before the width. Its fields
    // have 16 bits, and a larger bitmap is cut to 32767.
    port->bounds = qt::QdRect{0, 0, static_cast<int16_t>(std::min<LONG>(b.bmHeight, 32767)),
                              static_cast<int16_t>(std::min<LONG>(b.bmWidth, 32767))};
    try {
        register_object(port, true);
        register_object(&port->pixels, false);
    } catch (const std::bad_alloc&) {
        unregister_object(port, true);
        delete port;
        return qt::MEMORY_FULL;
    }
    *world = reference_of<qt::GWorldPtr>(port);
    return qt::NO_ERR;
}

void free_port(EnginePort* port) {
    unregister_object(&port->pixels, false);
    unregister_object(port, true);
    // A port made by new_gworld_from_hbitmap draws with a DC and bitmap handed in from outside;
    // they are deleted here just when the port is marked as owning them.
    if (port->owns_bitmap) {
        // The DC's earlier bitmap goes back in first, because GDI won't delete a bitmap that is
        // still selected into a DC.
        SelectObject(port->dc, port->dc_bitmap);
        DeleteDC(port->dc);
        DeleteObject(port->bitmap);
    }
    delete port;
}

void dispose_gworld(qt::GWorldPtr world) {
    EnginePort* port = find<EnginePort>(world, Kind::port);
    // Ports without a bitmap are passed over: window ports go through destroy_port_association and
    // first_port through close_ports.
    if (!port || !port->bitmap) return;
    // Has to come before the port is freed, or port_in_use would point at deleted memory.
    if (port_in_use == port) make_port_current(nullptr);
    free_port(port);
}

void get_gworld(qt::CGrafPtr* port, qt::GDHandle* device) {
    if (port) *port = reference_of<qt::CGrafPtr>(port_in_use);
    // No device is kept for a port, so null is handed out, and set_gworld ignores the one it is
    // given.
    if (device) *device = nullptr;
}

void set_gworld(qt::CGrafPtr port, qt::GDHandle) { make_port_current(find<EnginePort>(port, Kind::port)); }

// 0x1D: Windows.

qt::GrafPtr create_port_association(void* window, char*, int32_t) {
    // Just a live window gets a port, and the new port doesn't become the current one by itself.
    if (!window || !IsWindow(static_cast<HWND>(window))) return nullptr;
    try {
        auto* port = new EnginePort;
        port->window = static_cast<HWND>(window);
        register_object(port, true);
        return reference_of<qt::GrafPtr>(port);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void destroy_port_association(qt::CGrafPtr reference) {
    EnginePort* port = find<EnginePort>(reference, Kind::port);
    if (!port || !port->window) return;
    if (port_in_use == port) make_port_current(nullptr);
    // A controller or movie drawing there draws nowhere now.
    for (Object* o : objects_of(Kind::controller)) {
        auto* c = static_cast<EngineController*>(o);
        if (c->port != port) continue;
        // Done while the controller still has its port, since the timer belongs to that port's
        // window.
        stop_tasking(*c);
        c->port = nullptr;
    }
    for (Object* o : objects_of(Kind::movie)) {
        auto* m = static_cast<EngineMovie*>(o);
        if (m->port == port) m->port = nullptr;
    }
    unregister_object(port, true);
    delete port;
}

// The port associated with a window, or null.
EnginePort* port_of_window(HWND window) {
    for (Object* o : objects_of(Kind::port)) {
        auto* p = static_cast<EnginePort*>(o);
        if (p->window == window) return p;
    }
    return nullptr;
}

int32_t win_event_to_mac_event(const MSG* message, qt::EventRecord* event) {
    if (!message || !event) return 0;
    *event = qt::EventRecord{};
    event->when = message->time;
    // A QdPoint takes the vertical first. The position in a MSG is in screen coordinates and stays
    // so here.
    event->where = qt::QdPoint{static_cast<int16_t>(message->pt.y), static_cast<int16_t>(message->pt.x)};
    switch (message->message) {
    case WM_LBUTTONDOWN:
    // Windows sends the second press of a double click as this message in place of WM_LBUTTONDOWN,
    // so without it that press would be lost.
    case WM_LBUTTONDBLCLK: event->what = qt::MOUSE_DOWN; break;
    case WM_LBUTTONUP: event->what = qt::MOUSE_UP; break;
    case WM_KEYDOWN:
    case WM_CHAR:
        event->what = qt::KEY_DOWN;
        event->message = static_cast<uint32_t>(message->wParam);
        break;
    case WM_PAINT:
        event->what = qt::UPDATE_EVENT;
        // The event names its port by address, or 0 when the window has none. The cast needs
        // pointers of 32 bits; a 64-bit build would reject it.
        event->message = reinterpret_cast<uint32_t>(port_of_window(message->hwnd));
        break;
    case WM_TIMER:
        // Only the controllers' own tasking timer is an event of theirs.
        if (message->wParam != TASK_TIMER) return 0;
        event->what = qt::NULL_EVENT;
        event->message = reinterpret_cast<uint32_t>(port_of_window(message->hwnd));
        break;
    case WM_ACTIVATE:
        event->what = qt::ACTIVATE_EVENT;
        event->message = reinterpret_cast<uint32_t>(port_of_window(message->hwnd));
        // The low word tells how the window was activated, by a click or otherwise, and both ways
        // give 1. The high word, the minimized state, is left out.
        event->modifiers = LOWORD(message->wParam) != WA_INACTIVE ? 1 : 0;
        break;
    default: return 0;
    }
    return 1;
}

// 0x1E: QuickDraw.

void mac_set_port(qt::GrafPtr port) { make_port_current(find<EnginePort>(port, Kind::port)); }

void get_port(qt::GrafPtr* port) {
    if (port) *port = reference_of<qt::GrafPtr>(port_in_use);
}

void clip_rect(const qt::QdRect* rect) {
    if (!port_in_use || !rect) return;
    // The new clip replaces the old one; the two aren't intersected.
    port_in_use->clip = *rect;
    port_in_use->clipped = true;
}

void offset_rect(qt::QdRect* rect, int16_t dh, int16_t dv) {
    if (!rect) return;
    // Sums are cut back to 16 bits, so one past the limit wraps: 32760 + 10 becomes -32766.
    rect->left = static_cast<int16_t>(rect->left + dh), rect->right = static_cast<int16_t>(rect->right + dh);
    rect->top = static_cast<int16_t>(rect->top + dv), rect->bottom = static_cast<int16_t>(rect->bottom + dv);
}

// Filled with the port's background colour, within its clip.
void erase_rect(const qt::QdRect* rect) {
    if (!rect || !port_in_use) return;
    const qt::RGBColor& c = port_in_use->back_colour;
    with_port_dc(port_in_use, [&](HDC dc) {
        RECT r = rect_of(*rect);
        // QuickDraw's components have 16 bits and GDI's 8, so the high byte is taken: 0xC0C0
        // becomes 0xC0.
        HBRUSH brush = CreateSolidBrush(RGB(c.red >> 8, c.green >> 8, c.blue >> 8));
        if (!brush) return;
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    });
}

void rgb_back_color(const qt::RGBColor* colour) {
    if (colour && port_in_use) port_in_use->back_colour = *colour;
}

void get_back_color(qt::RGBColor* colour) {
    if (colour && port_in_use) *colour = port_in_use->back_colour;
}

// The pixel map a picture is drawing through the port's bits procedure,
// which StdBits draws.
struct BitsInFlight {
    HDC dc;
    const PixMapBits* bits;
    // Stays 0 when the port's procedure doesn't call StdBits for the map or StdBits finds nothing
    // to draw.
    int result = 0;
};
// The address of this record travels through the port's procedure disguised as a BitMap pointer. A
// procedure may pass it on to StdBits but can't read it as a bitmap.
BitsInFlight* bits_in_flight = nullptr;
qt::CQDProcs* drawing_procs = nullptr;

void std_bits(const qt::BitMap* source, const qt::QdRect* source_rect, const qt::QdRect* destination_rect,
              int16_t mode, qt::RgnHandle) {
    BitsInFlight* f = bits_in_flight;
    // Only the map now in flight is accepted. Any other pointer would be a real bitmap or a stale
    // record, and the cast would misread it.
    if (!f || source != reinterpret_cast<const qt::BitMap*>(f) || !source_rect || !destination_rect) return;
    // Changed as a copy, so a procedure can call StdBits several times for one map, each time with
    // other rects.
    PixMapBits b = *f->bits;
    const BITMAPINFOHEADER& h = b.info->bmiHeader;
    // The part of the map asked for, within the map.
    int left = std::clamp<int>(source_rect->left, 0, h.biWidth), right = std::clamp<int>(source_rect->right, left, h.biWidth);
    // The far edge is clamped from the near one up, so a reversed rect comes out empty instead of
    // negative: in a map 100 high, -10 to 50 gives 0 to 50, and 80 to 60 gives 80 to 80.
    int top = std::clamp<int>(source_rect->top, 0, h.biHeight), bottom = std::clamp<int>(source_rect->bottom, top, h.biHeight);
    if (right == left || bottom == top) return;
    b.source_x = left, b.source_y = top, b.source_width = right - left, b.source_height = bottom - top;
    b.x = destination_rect->left, b.y = destination_rect->top;
    b.width = destination_rect->right - destination_rect->left, b.height = destination_rect->bottom - destination_rect->top;
    b.mode = static_cast<uint16_t>(mode);
    if (b.width <= 0 || b.height <= 0) return;
    f->result = draw_pixmap_bits(f->dc, b);
}

// The PICT layer's PixMap hook while a picture draws into a port with a
// bits procedure: each map handed to it, with its rects and mode.
int bits_through_port(HDC dc, const PixMapBits& bits) {
    BitsInFlight f{dc, &bits};
    // The procedure may itself draw a picture whose maps come through here, so the record of the
    // outer map is kept and put back afterwards.
    BitsInFlight* outer = bits_in_flight;
    bits_in_flight = &f;
    qt::QdRect source{static_cast<int16_t>(bits.source_y), static_cast<int16_t>(bits.source_x),
                      static_cast<int16_t>(bits.source_y + bits.source_height),
                      static_cast<int16_t>(bits.source_x + bits.source_width)};
    qt::QdRect destination{static_cast<int16_t>(bits.y), static_cast<int16_t>(bits.x),
                           static_cast<int16_t>(bits.y + bits.height), static_cast<int16_t>(bits.x + bits.width)};
    drawing_procs->bits(reinterpret_cast<const qt::BitMap*>(&f), &source, &destination,
                        static_cast<int16_t>(bits.mode), nullptr);
    bits_in_flight = outer;
    return f.result;
}

void set_std_c_procs(qt::CQDProcs* procs) {
    if (!procs) return;
    *procs = qt::CQDProcs{};
    // A program can start from this table and put its own procedure in bits; draw_picture treats a
    // table still holding std_bits as having none.
    procs->bits = std_bits;
}

qt::CQDProcs* get_port_graf_procs(qt::CGrafPtr reference) {
    EnginePort* port = find<EnginePort>(reference, Kind::port);
    return port ? port->procs : nullptr;
}

void set_port_graf_procs(qt::CGrafPtr reference, qt::CQDProcs* procs) {
    // The port keeps the pointer it is given, so the table has to live for as long as the port
    // uses it.
    if (EnginePort* port = find<EnginePort>(reference, Kind::port)) port->procs = procs;
}

// The program's interpreter plays the picture into the current port's
// pixels; its pixel maps through the port's bits procedure when it has
// one of its own.
void draw_picture(qt::PicHandle picture, const qt::QdRect* frame) {
    uint8_t* bytes;
    uint32_t size;
    if (!handle_bytes(picture, bytes, size) || !frame || !port_in_use) return;
    qt::CQDProcs* procs = port_in_use->procs;
    // With std_bits itself in the table the detour is spared, and the maps go straight to the PICT
    // layer.
    bool hooked = procs && procs->bits && procs->bits != std_bits;
    with_port_dc(port_in_use, [&](HDC dc) {
        GraphicObject object;
        PortOnDc port(&object, dc);
        // Both globals are saved because a port's procedure may draw another picture while this
        // one is playing.
        PixMapBitsHook outer_hook = pixmap_bits_hook;
        qt::CQDProcs* outer_procs = drawing_procs;
        if (hooked) pixmap_bits_hook = bits_through_port, drawing_procs = procs;
        // Caught inside the callback, so that the two globals are put back below even when the
        // interpreter gives up.
        try {
            pict_interpreter(bytes, size, rect_of(*frame));
        } catch (...) {
            // No memory for a pixel map: what came before it stands, as
            // QuickDraw leaves it.
        }
        pixmap_bits_hook = outer_hook;
        drawing_procs = outer_procs;
    });
}

void kill_picture(qt::PicHandle picture) { free_handle(picture); }

}  // namespace

qt::PicHandle make_frame_picture(const Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return nullptr;
    // A packed DIB of 32-bit rows, bottom-up, then its picture.
    uint32_t row = static_cast<uint32_t>(frame.width) * 4;
    Handle dib = NewHandle(sizeof(BITMAPINFOHEADER) + row * static_cast<uint32_t>(frame.height));
    if (!dib) return nullptr;
    Handle pict = 0;
    {
        // The lock lasts for this block, so it is released before the handle is converted and
        // disposed.
        HandleLock lock(dib);
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = frame.width;
        header.biHeight = frame.height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        header.biSizeImage = row * static_cast<uint32_t>(frame.height);
        std::memcpy(lock.bytes(), &header, sizeof header);
        uint8_t* rows = lock.bytes() + sizeof header;
        for (int32_t y = 0; y < frame.height; ++y) {
            // The frame's first row is its top and the DIB's first is its bottom: with a height of
            // 240, row 0 goes to row 239. The source steps in pixels, the destination in bytes.
            std::memcpy(rows + size_t(frame.height - 1 - y) * row, frame.pixels.data() + size_t(y) * frame.width, row);
        }
    }
    pict = dib_handle_to_pict(dib);
    // No longer needed whether the conversion worked or not, so it goes before the result is
    // tested.
    DisposeHandle(dib);
    if (!pict) return nullptr;
    qt::PicHandle picture;
    {
        HandleLock lock(pict);
        // The caller gets a handle of the kind kill_picture frees; the one the PICT was made in is
        // disposed here.
        picture = new_handle_of(lock.bytes(), static_cast<uint32_t>(GetHandleSize(pict)));
    }
    DisposeHandle(pict);
    return picture;
}

void fill_graphics_entries(qt::Calls& calls) {
    calls.new_gworld_from_hbitmap = new_gworld_from_hbitmap;
    calls.dispose_gworld = dispose_gworld;
    calls.get_gworld = get_gworld;
    calls.set_gworld = set_gworld;
    calls.create_port_association = create_port_association;
    calls.destroy_port_association = destroy_port_association;
    calls.win_event_to_mac_event = win_event_to_mac_event;
    calls.mac_set_port = mac_set_port;
    calls.get_port = get_port;
    calls.clip_rect = clip_rect;
    calls.draw_picture = draw_picture;
    calls.kill_picture = kill_picture;
    calls.offset_rect = offset_rect;
    calls.erase_rect = erase_rect;
    calls.rgb_back_color = rgb_back_color;
    calls.get_back_color = get_back_color;
    calls.std_bits = std_bits;
    calls.set_std_c_procs = set_std_c_procs;
    calls.get_port_graf_procs = get_port_graf_procs;
    calls.set_port_graf_procs = set_port_graf_procs;
}

void open_ports() {
    // Opening again keeps the existing first port and merely makes it current.
    if (!first_port) {
        first_port = new EnginePort;
        register_object(first_port, false);
    }
    port_in_use = first_port;
}

void close_ports() {
    // Controllers and movies aren't detached from their ports here, as destroy_port_association
    // does, so they must be finished with before this runs.
    for (Object* o : objects_of(Kind::port)) {
        auto* p = static_cast<EnginePort*>(o);
        // first_port is left for last because it was registered differently and has no pixels
        // registered with it.
        if (p != first_port) free_port(p);
    }
    if (first_port) {
        unregister_object(first_port, false);
        delete first_port;
    }
    // Cleared so that a later open_ports makes a new first port instead of using the deleted one.
    first_port = port_in_use = nullptr;
}

}  // namespace tolvar::engine
