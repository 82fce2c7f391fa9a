#include "tests/support/ui/controls_fixture.h"

#include <cstring>

#include "core/eval.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/input_fixture.h"

namespace tolvar::test {

namespace {

struct ControlClass {
    const char* kind;
    const char* slots;
};

const ControlClass control_classes[] = {
    {"button", "(defslot default? :default nil) (defslot 3d? :default nil)"},
    {"caption",
     "(defslot fast-update? :default nil) (defslot margin :default 0) (defslot margin-top :default 0)"
     " (defslot single-line? :default nil) (define (get-alignment) alignment)"},
    {"checkbox", "(defslot margin :default 0)"},
    {"choice", ""},
    {"picture",
     "(defslot auto-size? :default nil) (defslot scale-to-fit? :default nil) (defslot content :default nil)"
     " (defslot picture-record :default nil) (defslot picture-resource :default nil)"
     " (defslot real-pathname :default nil)"},
};

// What the painting, the showing and the controls send, with the -system
// mouse messages forwarded to the plain ones.
const char* const control_methods =
    " (define (frame-width) frame-answer) (define (window-paint) nil) (define (edit-paint) nil)"
    " (define (copy-offscreen _r) nil) (define (show-event) nil) (define (hide-event) nil)"
    " (define (title-update _t) (note 'title-update (get-name) _t))"
    " (define (destroy) (note 'destroy (get-name)) ((obj-window destroy)))"
    " (define (select _v) (note 'select (get-name) _v))"
    " (define (mouse-down-system _x _y) ((obj-window mouse-down) _x _y))"
    " (define (mouse-up-system _x _y) ((obj-window mouse-up) _x _y))"
    " (define (mouse-move-system _x _y) ((obj-window mouse-move) _x _y))"
    " (define (mouse-drag-system _x _y _dx _dy) ((obj-window mouse-drag) _x _y))";

const UINT RUN_MESSAGE = WM_APP + 38;

}  // namespace

void draw_text_line(DibSurface& s, const FontRecord& font, const char* text, int x, int baseline, RECT clip,
                    COLORREF colour) {
    LOGFONTA lf = logfont_from_font_record(font);
    HFONT f = CreateFontIndirectA(&lf);
    int saved = SaveDC(s.dc());
    SelectObject(s.dc(), f);
    IntersectClipRect(s.dc(), clip.left, clip.top, clip.right, clip.bottom);
    SetTextColor(s.dc(), colour);
    SetBkMode(s.dc(), TRANSPARENT);
    SetTextAlign(s.dc(), TA_BASELINE);
    TextOutA(s.dc(), x, baseline, text, static_cast<int>(strlen(text)));
    RestoreDC(s.dc(), saved);
    DeleteObject(f);
    GdiFlush();
}

LineMetrics line_metrics(const FontRecord& font, const char* text) {
    LOGFONTA lf = logfont_from_font_record(font);
    HFONT f = CreateFontIndirectA(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SIZE size;
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(f);
    return LineMetrics{tm.tmHeight, tm.tmAscent, size.cx};
}

uint32_t system_pixel(int index) {
    COLORREF c = GetSysColor(index);
    return rgb_pixel(GetRValue(c), GetGValue(c), GetBValue(c));
}

void ControlsTest::SetUp() {
    PaintingTest::SetUp();
    eval_text("(define alignment 0)");
    for (const ControlClass& c : control_classes) {
        std::string name = std::string("rec-") + c.kind;
        define_recorder_class(name, std::string("obj-") + c.kind, false);
        eval_text(("(" + name + " " + c.slots + control_methods + ")").c_str());
    }
    InputTest::hold_keys({});
    SetCursorPos(1000, 700);
    open_shown_tree();
    sys->active = 1;
    repaint(sys);
    capture(sys, empty);
    events();
}

void ControlsTest::TearDown() {
    InputTest::hold_keys({});
    PaintingTest::TearDown();
}

WindowObject* ControlsTest::control(const char* kind, const char* name, const char* parent,
                                   const std::string& properties, const std::string& settings) {
    WindowObject* w = open(name, parent, properties, settings, "rec-" + std::string(kind));
    w->show();
    w->active = 1;
    return w;
}

void ControlsTest::press(WindowObject* w, int x, int y) {
    InputTest::hold_keys({VK_LBUTTON});
    post_and_pump(w->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void ControlsTest::release(WindowObject* w, int x, int y) {
    InputTest::hold_keys({});
    post_and_pump(w->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

std::string ControlsTest::logged(const std::string& kinds) {
    eval_text(("(set! event-log (log-entries t '(" + kinds + ") event-log))").c_str());
    return RecorderTest::events();
}

void ControlsTest::set_in(const char* name, const std::string& forms) {
    eval_text(("((window-named '" + std::string(name) + " test-kept-windows) " + forms + " t)").c_str());
}

POINT ControlsTest::on_screen(const WindowObject* w, POINT p) {
    ClientToScreen(w->hwnd, &p);
    return p;
}

SideThread::SideThread(std::function<void()> work) : work_(std::move(work)) {
    thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
}

SideThread::~SideThread() {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
}

DWORD WINAPI SideThread::run(void* self) {
    static_cast<SideThread*>(self)->work_();
    return 0;
}

bool wait_until(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        Sleep(5);
    }
    return false;
}

MessageRunner::MessageRunner() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TolvarTestMessageRunner";
        RegisterClassA(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowExA(0, "TolvarTestMessageRunner", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
}

MessageRunner::~MessageRunner() { DestroyWindow(hwnd_); }

void MessageRunner::run_there(std::function<void()> f) { SendMessageA(hwnd_, RUN_MESSAGE, 0, reinterpret_cast<LPARAM>(&f)); }

LRESULT CALLBACK MessageRunner::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != RUN_MESSAGE) return DefWindowProcA(hwnd, message, wparam, lparam);
    (*reinterpret_cast<std::function<void()>*>(lparam))();
    return 0;
}

}  // namespace tolvar::test
