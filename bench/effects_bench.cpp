// The transition effects and the region drag on a shown system window of
// 640 x 480 that draws into an offscreen: a full dissolve; loop-effect at
// delay 0 for each kind; drag-action moves of a 200 x 200 picture on the
// scrolling path and on the full-copy path. Each beside the same GDI calls
// made directly: the dissolve's 5 x 5 cells, each kind's copies, scrolls
// and clips at each of its 256 steps, and the strips, scroll and copies
// of a move.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/frame_bench_support.h"
#include "core/reader.h"
#include "core/symbols.h"
#include "graphics/offscreen_world.h"
#include "library/native_links.h"
#include "ui/events/frame_window.h"
#include "ui/window/window_object.h"

using namespace tolvar;
using bench::per_second;

namespace {

constexpr int WIDTH = 640, HEIGHT = 480, PICTURE = 200;

void report(const char* what, double ours, double direct) {
    std::printf("%-46s %10.1f/s   direct GDI %10.1f/s   (%.2f)\n", what, ours, direct, ours / direct);
}

const char* const window_prelude = R"(
(win (define (window-paint) (send (self) color-rect 0 0 320 480 '(65535 0 0))) (define (frame-width) 1)
     (define (show-event) nil) (define (hide-event) nil) (define (after-paint) nil) (define (edit-paint) nil)
     (define (copy-offscreen _r) nil) (define (expose) nil) (define (deexpose) nil) (define (activate-focus) nil)
     (define (deactivate-focus) nil))
(define (make-window _parent _where _size)
  (define w (make-instance win))
  (w (set! parent _parent) (set! erase? t) t)
  (send w link-object)
  (send w set-constructor (list (list 'config (list :position _where :size _size))))
  (send w open)
  (send w show)
  w)
(define root (make-window nil '(0 . 0) '(0 . 0)))
(define desk (make-window root '(0 . 0) '(500 . 700)))
(define sys (make-window desk '(0 . 0) '(480 . 640)))
(define e nil)
(define d nil)
(define r nil)
)";

WindowObject* window_named(const char* name) { return window_of(symbol_global_value(define_global(name, no_value))); }

// The source text run with the port on sys.
void drawing(const std::string& body) { bench::eval_text("(send sys with-drawing (lambda () " + body + "))"); }

void dissolves(WindowObject* w) {
    HDC source = w->drawing_offscreen->own_dc;
    double ours = per_second(5, [](int) { drawing("(send sys dissolve nil)"); });
    double direct = per_second(5, [&](int) {
        HDC dc = GetDC(w->hwnd);
        for (int y = 0; y < HEIGHT / 5 + 1; ++y) {
            for (int x = 0; x < WIDTH / 5 + 1; ++x) BitBlt(dc, 5 * x, 5 * y, 5, 5, source, 5 * x, 5 * y, SRCCOPY);
        }
        ReleaseDC(w->hwnd, dc);
    });
    report("dissolve of 640 x 480", ours, direct);
}

// The kinds' steps made directly on the window's DC from the offscreen's,
// over the whole window, from step c to step s.
int share(int k, int n) { return int16_t(k * n / 256); }

void copy(HDC dc, HDC source, const RECT& r) {
    if (r.right > r.left && r.bottom > r.top) {
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, source, r.left, r.top, SRCCOPY);
    }
}

void copy(HDC dc, HDC source, const RECT& from, const RECT& to) {
    int w = from.right - from.left, h = from.bottom - from.top, tw = to.right - to.left, th = to.bottom - to.top;
    if (w <= 0 || h <= 0 || tw <= 0 || th <= 0) return;
    SetStretchBltMode(dc, COLORONCOLOR);
    if (w == tw && h == th) BitBlt(dc, to.left, to.top, w, h, source, from.left, from.top, SRCCOPY);
    else StretchBlt(dc, to.left, to.top, tw, th, source, from.left, from.top, w, h, SRCCOPY);
}

void scroll(HDC dc, const RECT& r, int dx, int dy) { ScrollDC(dc, dx, dy, &r, &r, nullptr, nullptr); }

RECT centred(int s) {
    int dv = share(s, HEIGHT), dh = share(s, WIDTH);
    return RECT{(WIDTH - dh) / 2, (HEIGHT - dv) / 2, (WIDTH + dh) / 2, (HEIGHT + dv) / 2};
}

using DirectStep = void (*)(HDC dc, HDC source, int c, int s);

const RECT ALL{0, 0, WIDTH, HEIGHT};

struct DirectKind {
    const char* generator;
    DirectStep step;
};

const DirectKind direct_kinds[] = {
    {"copy-mask 0 0",
     [](HDC dc, HDC source, int, int s) {
         POINT p[3] = {{0, 0}, {share(2 * s, WIDTH), 0}, {0, share(2 * s, HEIGHT)}};
         HRGN clip = CreatePolygonRgn(p, 3, ALTERNATE);
         SelectClipRgn(dc, clip);
         DeleteObject(clip);
         copy(dc, source, ALL);
     }},
    {"copy-mask 0 4",
     [](HDC dc, HDC source, int, int s) {
         int qw = share(256 - 2 * s, WIDTH) / 2, qh = share(256 - 2 * s, HEIGHT) / 2;
         HRGN clip = CreateEllipticRgn(qw, qh, WIDTH - qw, HEIGHT - qh);
         SelectClipRgn(dc, clip);
         DeleteObject(clip);
         copy(dc, source, ALL);
     }},
    {"blinds 0 3",
     [](HDC dc, HDC source, int c, int s) {
         for (int i = c * HEIGHT / 256; i < s * HEIGHT / 256; ++i) {
             int m = i % 3 * ((HEIGHT + 2) / 3) + i / 3;  // the stride order, near enough
             copy(dc, source, RECT{0, m, WIDTH, m + 1});
         }
     }},
    {"blinds 1 -1",
     [](HDC dc, HDC source, int c, int s) {
         for (int i = c * WIDTH / 256; i < s * WIDTH / 256; ++i) copy(dc, source, RECT{i, 0, i + 1, HEIGHT});
     }},
    {"center-in 0",
     [](HDC dc, HDC source, int, int s) {
         int dv = share(s, HEIGHT) / 2, dh = share(s, WIDTH) / 2;
         copy(dc, source, RECT{0, 0, WIDTH, dv});
         copy(dc, source, RECT{0, HEIGHT - dv, WIDTH, HEIGHT});
         copy(dc, source, RECT{0, 0, dh, HEIGHT});
         copy(dc, source, RECT{WIDTH - dh, 0, WIDTH, HEIGHT});
     }},
    {"center-out 0", [](HDC dc, HDC source, int, int s) { copy(dc, source, centred(s)); }},
    {"checkerboard 8",
     [](HDC dc, HDC source, int c, int) {
         if (c != 0) return;
         for (int i = 0; i < HEIGHT / 8; ++i) {
             for (int j = i % 2; j < WIDTH / 8; j += 2) copy(dc, source, RECT{8 * j, 8 * i, 8 * j + 8, 8 * i + 8});
         }
     }},
    {"cover-sides 5",
     [](HDC dc, HDC source, int, int s) {
         int dv = share(s, HEIGHT), dh = share(s, WIDTH);
         copy(dc, source, RECT{WIDTH - dh, HEIGHT - dv, WIDTH, HEIGHT}, RECT{0, 0, dh, dv});
     }},
    {"push-sides 1",
     [](HDC dc, HDC source, int c, int s) {
         int a = share(256 - s, HEIGHT), b = share(256 - c, HEIGHT), d = b - a;
         scroll(dc, ALL, 0, d);
         copy(dc, source, RECT{0, a, WIDTH, b}, RECT{0, 0, WIDTH, d});
     }},
    {"push-sides 8",
     [](HDC dc, HDC source, int c, int s) {
         int a = share(c, WIDTH), b = share(s, WIDTH), d = b - a;
         scroll(dc, ALL, -d, 0);
         copy(dc, source, RECT{a, 0, b, HEIGHT}, RECT{WIDTH - d, 0, WIDTH, HEIGHT});
     }},
    {"reveal-sides 6",
     [](HDC dc, HDC source, int c, int s) {
         int cv = share(c, HEIGHT), nv = share(s, HEIGHT), ch = share(c, WIDTH), nh = share(s, WIDTH);
         scroll(dc, RECT{ch, 0, WIDTH, HEIGHT - cv}, nh - ch, cv - nv);
         copy(dc, source, RECT{0, 0, nh, HEIGHT});
         copy(dc, source, RECT{0, HEIGHT - nv, WIDTH, HEIGHT});
     }},
    {"wipe-sides 9",
     [](HDC dc, HDC source, int, int s) {
         copy(dc, source, RECT{WIDTH - share(s, WIDTH), 0, WIDTH, share(s, HEIGHT)});
     }},
    {"wipe-slash 1",
     [](HDC dc, HDC source, int c, int s) {
         for (int k = c + 1; k <= s; ++k) {
             int dv = share(k, HEIGHT) + 4, dh = share(k, WIDTH) + 4;
             copy(dc, source, RECT{dh, HEIGHT - dv, WIDTH, HEIGHT});
             copy(dc, source, RECT{0, 0, WIDTH - dh, dv});
         }
     }},
    {"zoom-out 0", [](HDC dc, HDC source, int, int s) { copy(dc, source, centred(s), ALL); }},
    {"zoom-in 0", [](HDC dc, HDC source, int, int s) { copy(dc, source, ALL, centred(s)); }},
};

void effect_loops(WindowObject* w) {
    HDC source = w->drawing_offscreen->own_dc;
    for (const DirectKind& kind : direct_kinds) {
        std::string call = std::string("(send sys loop-effect (send sys ") + kind.generator + " nil) 1 0)";
        double ours = per_second(5, [&](int) { drawing(call); });
        double direct = per_second(5, [&](int) {
            HDC dc = GetDC(w->hwnd);
            for (int s = 1; s <= 256; ++s) kind.step(dc, source, s - 1, s);
            SelectClipRgn(dc, nullptr);
            copy(dc, source, ALL);
            ReleaseDC(w->hwnd, dc);
        });
        report((std::string("loop-effect of ") + kind.generator + ", 256 steps").c_str(), ours, direct);
    }
}

// A 200 x 200 picture of sys dragged by small moves (the scrolling path)
// and by moves wider than it (the full copy).
void drags(WindowObject* w) {
    POINT o{0, 0};
    MapWindowPoints(w->hwnd, window_named("root")->hwnd, &o, 1);
    bench::eval_text("(set! r (newrgn))");
    bench::eval_text("(setrectrgn r " + std::to_string(o.x + 100) + " " + std::to_string(o.y + 100) + " " +
                     std::to_string(o.x + 100 + PICTURE) + " " + std::to_string(o.y + 100 + PICTURE) + ")");
    bench::eval_text("(set! d (send sys drag-setup r '(150 . 150) nil t nil nil " + std::to_string(SRCCOPY) + " 0))");
    // The form read once; each move sets h and evaluates it.
    const char* text = "(send sys drag-action d (cons 150 h))";
    TextInput input(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)));
    Value form_symbol = define_global("drag-form", read_top_level());
    Value h_symbol = define_global("h", make_fixnum(150));
    auto move = [&](int h) {
        set_symbol_global_value(h_symbol, make_fixnum(h));
        eval(symbol_global_value(form_symbol));
    };
    const int n = 400;
    double scrolled = per_second(n, [&](int i) { move(150 + (i & 1 ? 5 : 0)); });
    double copied = per_second(n, [&](int i) { move(150 + (i & 1 ? PICTURE + 1 : 0)); });
    bench::eval_text("(send sys drag-terminate d '(150 . 150))");

    // The same calls: two strips back from the background, the background
    // scrolled, two strips into it, the picture drawn; or three whole
    // copies.
    OffscreenWorld* image = offscreen_construct(RECT{0, 0, PICTURE, PICTURE}, 0, nullptr, 1, nil);
    OffscreenWorld* background = offscreen_construct(RECT{0, 0, PICTURE, PICTURE}, 0, nullptr, 1, nil);
    HDC b = background->own_dc, m = image->own_dc;
    RECT f{0, 0, PICTURE, PICTURE};
    double direct_scrolled = per_second(n, [&](int i) {
        HDC dc = GetDC(w->hwnd);
        int x = 100 + (i & 1 ? 0 : 5), dx = i & 1 ? 5 : -5;
        BitBlt(dc, dx > 0 ? x : x + PICTURE - 5, 100, 5, PICTURE, b, dx > 0 ? 0 : PICTURE - 5, 0, SRCCOPY);
        BitBlt(dc, x, 100, PICTURE, 0, b, 0, 0, SRCCOPY);
        ScrollDC(b, -dx, 0, &f, &f, nullptr, nullptr);
        BitBlt(b, dx > 0 ? PICTURE - 5 : 0, 0, 5, PICTURE, dc, dx > 0 ? x + PICTURE : x - 5, 100, SRCCOPY);
        BitBlt(b, 0, 0, PICTURE, 0, dc, x + dx, 100, SRCCOPY);
        BitBlt(dc, x + dx, 100, PICTURE, PICTURE, m, 0, 0, SRCCOPY);
        ReleaseDC(w->hwnd, dc);
    });
    double direct_copied = per_second(n, [&](int i) {
        HDC dc = GetDC(w->hwnd);
        int x = 100 + (i & 1 ? 0 : PICTURE + 1), to = 100 + (i & 1 ? PICTURE + 1 : 0);
        BitBlt(dc, x, 100, PICTURE, PICTURE, b, 0, 0, SRCCOPY);
        BitBlt(b, 0, 0, PICTURE, PICTURE, dc, to, 100, SRCCOPY);
        BitBlt(dc, to, 100, PICTURE, PICTURE, m, 0, 0, SRCCOPY);
        ReleaseDC(w->hwnd, dc);
    });
    delete_offscreen(image);
    delete_offscreen(background);
    report("drag-action, 200 x 200, moves of 5 (scrolled)", scrolled, direct_scrolled);
    report("drag-action, 200 x 200, moves of 201 (copied)", copied, direct_copied);
}

}  // namespace

int main() {
    return bench::run_under_frame([] {
        MoveWindow(static_cast<HWND>(frame_window), 0, 0, 760, 620, TRUE);
        bench::eval_text(bench::window_class_prelude);
        bench::eval_text(window_prelude);
        bench::eval_text("(send sys set-offscreen? 1)");
        WindowObject* w = window_named("sys");
        UpdateWindow(w->hwnd);
        dissolves(w);
        effect_loops(w);
        drags(w);
    });
}
