// The message pump: a pass with nothing pending (the evaluator makes one
// every 100 ms, images in their loops far more often), for the full mask
// and for mask 0, beside one bare PeekMessageA; and posted mouse moves
// dispatched over a three-level tree (a system window, a view, a view in
// it), each hit-tested from the blotter and told to the innermost view as
// activate-cursor and mouse-move-system, beside the same moves posted to a
// plain window that answers them at once; and the cursor itself moved over
// the tree, a pump after each move.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "bench/frame_bench_support.h"
#include "core/boot.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/memory.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "program/master_modules.h"
#include "program/services.h"
#include "program/way_out.h"
#include "ui/events/event_pump.h"
#include "ui/events/frame_window.h"
#include "ui/window/window_object.h"

using namespace tolvar;
using namespace tolvar::bench;

namespace {

const char* const prelude = R"(
(define moves 0)
(win (define (enter-mouse) nil) (define (exit-mouse) nil) (define (activate-cursor _x _y) nil)
     (define (mouse-move-system _x _y) (set! moves (+ moves 1))) (define (grow-rect-limits) nil)
     (define (size-update _w _h) nil) (define (position-update _x _y) nil)
     (define (ready-mouse-drag? _x _y) nil) (define (window-paint) nil) (define (frame-width) 0)
     (define (edit-paint) nil) (define (copy-offscreen _r) nil) (define (show-event) nil) (define (hide-event) nil))
(define (make-window _parent _where _size)
  (define w (make-instance win))
  (w (set! parent _parent) t)
  (send w link-object)
  (send w set-constructor (list (list 'config (list :position _where :size _size))))
  (send w open)
  w)
(define root (make-window nil '(0 . 0) '(0 . 0)))
(define desk (make-window root '(0 . 0) '(420 . 520)))
(define sys (make-window desk '(10 . 10) '(300 . 400)))
(define outer (make-window sys '(20 . 20) '(200 . 300)))
(define inner (make-window outer '(20 . 20) '(100 . 200)))
)";

WindowObject* window_named(const char* name) { return window_of(symbol_global_value(define_global(name, no_value))); }

void idle_passes() {
    const int n = 20000;
    process_all_events();
    double full = per_second(n, [](int) { process_events(0xFFFF); });
    double none = per_second(n, [](int) { process_events(0); });
    double bare = per_second(n, [](int) {
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    });
    std::printf("%-46s %10.0f/s   mask 0 %10.0f/s   one bare peek %10.0f/s\n", "an idle process-events, full mask", full,
                none, bare);
    std::printf("%-46s %10.2f us\n", "  one idle pass, full mask", 1e6 / full);
}

LRESULT CALLBACK answering_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEMOVE) return 0;
    return DefWindowProcA(w, message, wparam, lparam);
}

void mouse_moves() {
    eval_text(window_class_prelude);
    eval_text(prelude);
    for (const char* name : {"sys", "outer", "inner"}) {
        WindowObject* w = window_named(name);
        ShowWindow(w->hwnd, SW_SHOWNA);
        w->visible = w->active = 1;
    }
    window_named("desk")->visible = window_named("desk")->active = 1;
    process_all_events();
    HWND inner = window_named("inner")->hwnd;
    const int batch = 200;
    // Each move to another point, so that none is dropped as unchanged.
    auto post_and_pump = [&](HWND to) {
        for (int k = 0; k < batch; ++k) PostMessageA(to, WM_MOUSEMOVE, 0, MAKELPARAM(10 + k % 50, 10 + k % 40));
        process_all_events();
    };
    double tree = per_second(20, [&](int) { post_and_pump(inner); }) * batch;
    WNDCLASSA wc{};
    wc.lpfnWndProc = answering_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BenchPlainWindow";
    RegisterClassA(&wc);
    HWND plain = CreateWindowExA(WS_EX_NOACTIVATE, "BenchPlainWindow", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    double bare = per_second(20, [&](int) { post_and_pump(plain); }) * batch;
    DestroyWindow(plain);
    // Moves of the cursor itself: input, not posted messages.
    POINT origin{0, 0};
    ClientToScreen(inner, &origin);
    double real = per_second(2000, [&](int k) {
        SetCursorPos(origin.x + 10 + k % 50, origin.y + 10 + k % 40);
        process_all_events();
    });
    long told = fixnum_payload(symbol_global_value(define_global("moves", no_value)));
    std::printf("%-46s %10.0f/s   to a plain window %10.0f/s\n", "posted mouse moves over a three-level tree", tree,
                bare);
    std::printf("%-46s %10.0f/s   (%ld moves told)\n", "  the cursor moved there, each move pumped", real, told);
}

}  // namespace

int main() {
    return bench::run_under_frame([] {
        idle_passes();
        mouse_moves();
    });
}
