// The current port, the shapes and text boxes: focus and restore pairs on a
// view of a real window (Wine's null driver under the tests), and shapes
// drawn through the port on a DIB section, each beside the same GDI calls
// made directly; a text box of a long paragraph beside DrawTextA's word
// break, and its layout beside one that measures every prefix alone.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/memory.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"
#include "graphics/text_box.h"
#include "ui/events/frame_window.h"
#include "ui/window/window_object.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using bench::per_second;

namespace {

void report(const char* what, double port, double direct) {
    std::printf("%-34s %10.0f/s   direct GDI %10.0f/s   (%.2f)\n", what, port, direct, port / direct);
}

// What one focus and its restore do on the DC, written out.
void direct_focus_restore(HWND system, HWND view) {
    POINT origin{0, 0};
    MapWindowPoints(view, system, &origin, 1);
    HDC dc = GetDC(system);
    POINT old;
    SetWindowOrgEx(dc, -origin.x, -origin.y, &old);
    LOGPEN lp{PS_INSIDEFRAME, POINT{1, 1}, 0};
    SelectObject(dc, CreatePenIndirect(&lp));
    SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
    SelectClipRgn(dc, nullptr);
    SetWindowOrgEx(dc, old.x, old.y, nullptr);
    DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectClipRgn(dc, nullptr);
    ReleaseDC(system, dc);
}

void ports() {
    app_instance = GetModuleHandleA(nullptr);
    register_frame_class();
    HWND frame = CreateWindowExA(0, FRAME_CLASS_NAME, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 480,
                                 nullptr, nullptr, static_cast<HINSTANCE>(app_instance), nullptr);
    HWND client = static_cast<HWND>(mdi_client_window);
    ShowWindow(frame, SW_SHOW);
    HWND system_hwnd = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, client, nullptr,
                                       static_cast<HINSTANCE>(app_instance), nullptr);
    HWND view_hwnd = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 40, 30, 100, 100, system_hwnd, nullptr,
                                     static_cast<HINSTANCE>(app_instance), nullptr);
    WindowObject system, view;
    system.hwnd = system_hwnd;
    system.system_window = &system;
    view.hwnd = view_hwnd;
    view.parent = &system;
    view.system_window = &system;
    system.first_child = &view;

    const int n = 20000;
    double port = per_second(n, [&](int) {
        PortRecord saved;
        focus_port(&view, saved, nullptr);
        restore_port(&view, saved);
    });
    double direct = per_second(n, [&](int) { direct_focus_restore(system_hwnd, view_hwnd); });
    report("focus and restore of a view", port, direct);

    PortRecord outer;
    focus_port(&system, outer, nullptr);
    double nested = per_second(n, [&](int) {
        PortRecord saved;
        focus_port(&view, saved, &system);
        restore_port(&view, saved);
    });
    restore_port(&system, outer);
    std::printf("%-34s %10.0f/s\n", "  the same relative to its system window", nested);
    DestroyWindow(frame);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    frame_window = nullptr;
}

void shapes() {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 256, -256, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    WindowObject object;
    const int n = 20000;
    {
        PortOnDc port(&object, dc);
        RECT r{10, 10, 90, 70};
        double paint = per_second(n, [&](int) { object.PaintRect(r); });
        double direct_paint = per_second(n, [&](int) { FillRect(dc, &r, black_pattern->brush); });
        report("paint-rect 80 x 60", paint, direct_paint);
        double oval = per_second(n, [&](int) { object.FrameOval(r); });
        double direct_oval = per_second(n, [&](int) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Ellipse(dc, r.left, r.top, r.right, r.bottom);
            SelectObject(dc, old);
        });
        report("frame-oval 80 x 60", oval, direct_oval);
        double line = per_second(n, [&](int i) {
            object.MoveTo(0, static_cast<int16_t>(i & 255));
            object.LineTo(255, static_cast<int16_t>(255 - (i & 255)));
        });
        double direct_line = per_second(n, [&](int i) {
            MoveToEx(dc, 0, i & 255, nullptr);
            LineTo(dc, 255, 255 - (i & 255));
            SetPixel(dc, 255, 255 - (i & 255), 0);
        });
        report("move-to and line-to across 256", line, direct_line);
        double arc = per_second(n, [&](int) { object.PaintArc(r, 0, 90); });
        POINT from, to;
        arc_angles_to_points(r, 0, 90, from, to);
        double direct_arc = per_second(n, [&](int) {
            HGDIOBJ old = SelectObject(dc, black_pattern->brush);
            Pie(dc, r.left, r.top, r.right, r.bottom, from.x, from.y, to.x, to.y);
            SelectObject(dc, old);
        });
        report("paint-arc of 90 degrees", arc, direct_arc);
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// The lines of a wrapped paragraph found by measuring every prefix with a
// call of its own, as a text box would without the extents of one call.
int lines_measured_prefix_by_prefix(HDC dc, const std::string& text, int box) {
    int lines = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t count = text.size() - pos, space = 0;
        for (size_t i = 0; pos + i < text.size(); ++i) {
            SIZE size;
            GetTextExtentPointA(dc, text.data() + pos, static_cast<int>(i + 1), &size);
            if (i != 0 && size.cx > box) {
                count = space ? space : i;
                break;
            }
            if (text[pos + i] == ' ' && i != 0) space = i;
        }
        pos += count;
        while (pos < text.size() && text[pos] == ' ') ++pos;
        ++lines;
    }
    return lines;
}

void text_boxes() {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 400, -1200, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog", "again"};
    std::string paragraph;
    for (int i = 0; paragraph.size() < 4000; ++i) paragraph += std::string(words[(i * 7) % 10]) + " ";
    paragraph.resize(4000);
    FontRecord record{};
    set_font_record_face(record, "MS Sans Serif");
    record.size = 12;
    WindowObject object;
    const RECT box{0, 0, 400, 1200};
    const int n = 200;
    {
        PortOnDc port(&object, dc);
        PortFont font(&object, record);
        double text_box = per_second(n, [&](int) {
            draw_text_box(&object, paragraph.data(), static_cast<uint32_t>(paragraph.size()), box, 0, false);
        });
        double direct = per_second(n, [&](int) {
            RECT r = box;
            DrawTextA(dc, paragraph.data(), static_cast<int>(paragraph.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
        });
        report("text-box of 4,000 characters", text_box, direct);
        std::printf("%-34s %10.0f/s\n", "  its layout alone",
                    per_second(n, [&](int) {
                        wrapped_line_count(dc, paragraph.data(), static_cast<uint32_t>(paragraph.size()), 400);
                    }));
        std::printf("%-34s %10.0f/s\n", "  the layout prefix by prefix",
                    per_second(3, [&](int) { lines_measured_prefix_by_prefix(dc, paragraph, 400); }));
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace

int main() {
    bench::BootedRuntime runtime(MemoryProfile{16384, 65536, 16384, 100000, 1000000, 1000000, 1000000, 0, 0},
                                 16u << 20);
    runtime.run([] {
        ports();
        shapes();
        text_boxes();
    });
    return 0;
}
