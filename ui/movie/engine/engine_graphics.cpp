#include "ui/movie/engine/engine_graphics.h"

#include <cstring>
#include <new>

#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/pict/pict_interpreter.h"
#include "graphics/pict/pict_writer.h"

namespace tolvar::engine {

namespace {

RECT rect_of(const qt::QdRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

void make_port_current(EnginePort* port) { port_in_use = port ? port : first_port; }

// 0x1C: worlds.

qt::OSErr new_gworld_from_hbitmap(qt::GWorldPtr* world, qt::CTabHandle, qt::GDHandle, int32_t, void* bitmap,
                                  void* dc) {
    if (!world) return qt::PARAMETER_ERROR;
    *world = nullptr;
    if (!bitmap || !dc || GetObjectType(static_cast<HGDIOBJ>(bitmap)) != OBJ_BITMAP) return qt::PARAMETER_ERROR;
    try {
        auto* port = new EnginePort;
        port->bitmap = static_cast<HBITMAP>(bitmap);
        port->dc = static_cast<HDC>(dc);
        register_object(port, true);
        *world = reference_of<qt::GWorldPtr>(port);
        return qt::NO_ERR;
    } catch (const std::bad_alloc&) {
        return qt::MEMORY_FULL;
    }
}

void dispose_gworld(qt::GWorldPtr world) {
    EnginePort* port = find<EnginePort>(world, Kind::port);
    if (!port || !port->bitmap) return;
    if (port_in_use == port) make_port_current(nullptr);
    unregister_object(port, true);
    if (port->owns_bitmap) {
        DeleteDC(port->dc);
        DeleteObject(port->bitmap);
    }
    delete port;
}

void get_gworld(qt::CGrafPtr* port, qt::GDHandle* device) {
    if (port) *port = reference_of<qt::CGrafPtr>(port_in_use);
    if (device) *device = nullptr;
}

void set_gworld(qt::CGrafPtr port, qt::GDHandle) { make_port_current(find<EnginePort>(port, Kind::port)); }

// 0x1D: Windows.

qt::GrafPtr create_port_association(void* window, char*, int32_t) {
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
        if (c->port == port) c->port = nullptr;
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
    event->where = qt::QdPoint{static_cast<int16_t>(message->pt.y), static_cast<int16_t>(message->pt.x)};
    switch (message->message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: event->what = qt::MOUSE_DOWN; break;
    case WM_LBUTTONUP: event->what = qt::MOUSE_UP; break;
    case WM_KEYDOWN:
    case WM_CHAR:
        event->what = qt::KEY_DOWN;
        event->message = static_cast<uint32_t>(message->wParam);
        break;
    case WM_PAINT:
        event->what = qt::UPDATE_EVENT;
        event->message = reinterpret_cast<uint32_t>(port_of_window(message->hwnd));
        break;
    case WM_ACTIVATE:
        event->what = qt::ACTIVATE_EVENT;
        event->message = reinterpret_cast<uint32_t>(port_of_window(message->hwnd));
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
    port_in_use->clip = *rect;
    port_in_use->clipped = true;
}

// The program's interpreter plays the picture into the current port's
// pixels.
void draw_picture(qt::PicHandle reference, const qt::QdRect* frame) {
    EnginePicture* picture = find<EnginePicture>(reference, Kind::picture);
    if (!picture || !frame) return;
    with_port_dc(port_in_use, [&](HDC dc) {
        GraphicObject object;
        PortOnDc port(&object, dc);
        HandleLock lock(picture->data);
        pict_interpreter(lock.bytes(), static_cast<uint32_t>(GetHandleSize(picture->data)), rect_of(*frame));
    });
}

void kill_picture(qt::PicHandle reference) {
    EnginePicture* picture = find<EnginePicture>(reference, Kind::picture);
    if (!picture) return;
    unregister_object(picture, true);
    delete picture;
}

}  // namespace

EnginePicture* make_frame_picture(const Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return nullptr;
    // A packed DIB of 32-bit rows, bottom-up, then its picture.
    uint32_t row = static_cast<uint32_t>(frame.width) * 4;
    Handle dib = NewHandle(sizeof(BITMAPINFOHEADER) + row * static_cast<uint32_t>(frame.height));
    if (!dib) return nullptr;
    Handle pict = 0;
    {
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
            std::memcpy(rows + size_t(frame.height - 1 - y) * row, frame.pixels.data() + size_t(y) * frame.width, row);
        }
    }
    pict = dib_handle_to_pict(dib);
    DisposeHandle(dib);
    if (!pict) return nullptr;
    auto* picture = new (std::nothrow) EnginePicture;
    if (!picture) {
        DisposeHandle(pict);
        return nullptr;
    }
    picture->data = pict;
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
}

void open_ports() {
    if (!first_port) {
        first_port = new EnginePort;
        register_object(first_port, false);
    }
    port_in_use = first_port;
}

void close_ports() {
    for (Object* o : objects_of(Kind::port)) {
        auto* p = static_cast<EnginePort*>(o);
        if (p == first_port) continue;
        unregister_object(p, true);
        if (p->owns_bitmap) {
            DeleteDC(p->dc);
            DeleteObject(p->bitmap);
        }
        delete p;
    }
    for (Object* o : objects_of(Kind::picture)) {
        unregister_object(o, true);
        delete o;
    }
    if (first_port) {
        unregister_object(first_port, false);
        delete first_port;
    }
    first_port = port_in_use = nullptr;
}

}  // namespace tolvar::engine
