// The painting of a system window with 200 views on WM_PAINT, straight to
// the screen and through a chain of 2 offscreens, and of one with 1,000
// views whole and over a corner of 20; the mask of a 640 x 480
// offscreen at 8, 24 and 32 bits a pixel, and transparent copies through a
// mask; each beside the same GDI calls made directly.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/frame_bench_support.h"
#include "core/boot.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/memory.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "graphics/offscreen_world.h"
#include "graphics/pict/dib_capture.h"
#include "library/native_links.h"
#include "program/master_modules.h"
#include "program/services.h"
#include "system/resource_manager.h"
#include "ui/events/frame_window.h"
#include "ui/window/window_object.h"

using namespace tolvar;
using bench::per_second;

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int16_t GRAYS = 128;

void report(const char* what, double ours, double direct) {
    std::printf("%-54s %10.1f/s   direct GDI %10.1f/s   (%.3f)\n", what, ours, direct, ours / direct);
}

// A resource file in the temporary folder holding a gray 'clut', current
// while the benchmark runs.
std::string open_gray_table() {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::string path = std::string(dir) + "tolvar-painting-bench.rsrc";
    DeleteFileA(path.c_str());
    CreateResFile(path.c_str(), make_res_type("TLVR"), make_res_type("rsrc"));
    OpenResFile(c_string_to_pascal(path.c_str()));
    Handle table = NewHandle(8 + 256 * 8);
    uint8_t* b = HLock(table);
    std::memset(b, 0, 8 + 256 * 8);
    b[6] = 0;
    b[7] = 255;
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = b + 8 + 8 * i;
        e[1] = uint8_t(i);
        for (int c = 2; c < 8; ++c) e[c] = uint8_t(i);
    }
    HUnlock(table);
    AddResource(table, make_res_type("clut"), GRAYS, c_string_to_pascal(""));
    return path;
}

// Dark strokes over a white image, so that every row holds both.
void draw_strokes(OffscreenWorld* o) {
    HBRUSH dark = CreateSolidBrush(RGB(40, 40, 40));
    for (int y = 0; y < HEIGHT; y += 7) {
        RECT r{(y * 13) % WIDTH / 2, y, (y * 13) % WIDTH / 2 + 200, y + 3};
        FillRect(o->own_dc, &r, dark);
    }
    DeleteObject(dark);
}

// What computing the mask asks of GDI, without the pixels' walk: the
// capture and the one-bit image put into the mask.
void direct_mask_calls(OffscreenWorld* o, const std::vector<uint8_t>& mask_rows) {
    HGLOBAL dib = capture_dib(o->bitmap);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{init_bitmap_info_header(WIDTH, -(HEIGHT + 1), 1), {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    StretchDIBits(o->mask->own_dc, 0, 0, WIDTH, HEIGHT + 1, 0, 0, WIDTH, HEIGHT + 1, mask_rows.data(),
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    GlobalFree(dib);
}

void masks() {
    std::vector<uint8_t> mask_rows(size_t((WIDTH + 31) / 32 * 4) * (HEIGHT + 1), 0x5A);
    struct Depth {
        const char* what;
        int16_t depth;
        Value table;
    };
    for (Depth d : {Depth{"mask of 640 x 480 at 8 bits", 8, make_fixnum(GRAYS)},
                    Depth{"mask of 640 x 480 at 24 bits", 24, make_fixnum(GRAYS)},
                    Depth{"mask of 640 x 480 at 32 bits", 32, nil}}) {
        OffscreenWorld* o = offscreen_construct(RECT{0, 0, WIDTH, HEIGHT}, d.depth, nullptr, 1, d.table);
        draw_strokes(o);
        make_offscreen_mask(o);
        double ours = per_second(20, [&](int) { compute_offscreen_mask(o); });
        double direct = per_second(20, [&](int) { direct_mask_calls(o, mask_rows); });
        report(d.what, ours, direct);
        delete_offscreen(o);
    }
}

void transparent_copies() {
    OffscreenWorld* source = offscreen_construct(RECT{0, 0, WIDTH, HEIGHT}, 0, nullptr, 1, nil);
    OffscreenWorld* destination = offscreen_construct(RECT{0, 0, 2 * WIDTH, 2 * HEIGHT}, 0, nullptr, 1, nil);
    draw_strokes(source);
    make_offscreen_mask(source);
    HDC s = source->own_dc, m = source->mask->own_dc, d = destination->own_dc;
    RECT r{0, 0, WIDTH, HEIGHT}, twice{0, 0, 2 * WIDTH, 2 * HEIGHT};
    const int n = 200;
    double ours = per_second(n, [&](int) { CopyBits(s, source->mask, d, r, r, TRANSFER_TRANSPARENT); });
    double direct = per_second(n, [&](int) {
        COLORREF text = SetTextColor(d, 0), back = SetBkColor(d, 0xFFFFFF);
        BitBlt(d, 0, 0, WIDTH, HEIGHT, m, 0, 0, SRCPAINT);
        BitBlt(d, 0, 0, WIDTH, HEIGHT, s, 0, 0, SRCAND);
        SetTextColor(d, text);
        SetBkColor(d, back);
    });
    report("transparent copy 640 x 480", ours, direct);
    ours = per_second(n / 4, [&](int) { CopyBits(s, source->mask, d, r, twice, TRANSFER_TRANSPARENT); });
    direct = per_second(n / 4, [&](int) {
        COLORREF text = SetTextColor(d, 0), back = SetBkColor(d, 0xFFFFFF);
        SetStretchBltMode(d, COLORONCOLOR);
        StretchBlt(d, 0, 0, 2 * WIDTH, 2 * HEIGHT, m, 0, 0, WIDTH, HEIGHT, SRCPAINT);
        StretchBlt(d, 0, 0, 2 * WIDTH, 2 * HEIGHT, s, 0, 0, WIDTH, HEIGHT, SRCAND);
        SetTextColor(d, text);
        SetBkColor(d, back);
    });
    report("  the same stretched to twice the size", ours, direct);
    delete_offscreen(source);
    delete_offscreen(destination);
}

// System windows of 400 x 300 holding views in a grid, each erased in its
// own colour, whose paint draws nothing: 200 views of 16 x 16 every 20
// pixels, and 1,000 of 8 x 8 every 10 pixels.
const char* const window_prelude = R"(
(win (define (window-paint) nil) (define (frame-width) 1) (define (show-event) nil) (define (hide-event) nil)
     (define (after-paint) nil) (define (edit-paint) nil) (define (copy-offscreen _r) nil) (define (expose) nil)
     (define (deexpose) nil) (define (activate-focus) nil) (define (deactivate-focus) nil))
(define windows nil)
(define (make-window _parent _where _size _colour)
  (define w (make-instance win))
  (w (set! parent _parent) t)
  (send w link-object)
  (send w set-constructor (list (list 'config (list :position _where :size _size :color _colour :erase? t))))
  (send w open)
  (send w show)
  (set! windows (cons w windows))
  w)
(define root (make-window nil '(0 . 0) '(0 . 0) '(65535 65535 65535)))
(define desk (make-window root '(0 . 0) '(420 . 520) '(65535 65535 65535)))
(define (make-views _parent _i _count _columns _pitch _side)
  (when (< _i _count)
    (make-window _parent (cons (* _pitch (quotient _i _columns)) (* _pitch (remainder _i _columns))) (cons _side _side)
                 (list (* 300 (remainder _i 200)) 20000 (- 65535 (* 300 (remainder _i 200)))))
    (make-views _parent (+ _i 1) _count _columns _pitch _side)))
(define sys (make-window desk '(0 . 0) '(300 . 400) '(65535 65535 65535)))
(make-views sys 0 200 20 20 16)
)";

WindowObject* window_named_in_bench(const char* name) {
    return window_of(symbol_global_value(define_global(name, no_value)));
}

// A grid of views as the prelude lays them out.
struct Grid {
    int count, columns, pitch, side;
    RECT view(int i) const {
        int x = (i % columns) * pitch, y = (i / columns) * pitch;
        return RECT{x, y, x + side, y + side};
    }
};

// The colour the prelude gives view i, as a brush.
std::vector<HBRUSH> view_brushes(int count) {
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < count; ++i) {
        int c = 300 * (i % 200);
        brushes.push_back(CreateSolidBrush(RGB(c >> 8, 78, (65535 - c) >> 8)));
    }
    return brushes;
}

// The window invalidated over rect as the image does it (so that its
// offscreens are rendered again) and painted at once.
void paint_rect(const char* window, WindowObject* w, const RECT& r) {
    char text[120];
    std::snprintf(text, sizeof text, "(send %s inval-rect %ld %ld %ld %ld)", window, static_cast<long>(r.left),
                  static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom));
    bench::eval_text(text);
    UpdateWindow(w->hwnd);
}

// What the paint asks of GDI without the tree: the area filled white, then
// each view in it filled in its colour.
void direct_paint(HWND hwnd, const Grid& grid, const RECT& area, const std::vector<HBRUSH>& brushes) {
    HDC dc = GetDC(hwnd);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT r;
    for (int i = 0; i < grid.count; ++i) {
        RECT v = grid.view(i);
        if (IntersectRect(&r, &v, &area)) FillRect(dc, &r, brushes[i]);
    }
    ReleaseDC(hwnd, dc);
}

void window_paints() {
    bench::eval_text(bench::window_class_prelude);
    bench::eval_text(window_prelude);
    WindowObject* w = window_named_in_bench("sys");
    const RECT all{0, 0, 400, 300};
    const Grid grid{200, 20, 20, 16};
    std::vector<HBRUSH> brushes = view_brushes(1000);
    const int n = 40;
    double direct = per_second(n, [&](int) { direct_paint(w->hwnd, grid, all, brushes); });
    report("paint of a window with 200 views", per_second(n, [&](int) { paint_rect("sys", w, all); }), direct);
    // The painting of the tree alone: the system window invalidated by
    // Windows, without its children, and not by the image's inval-rect.
    double tree_alone = per_second(n, [&](int) {
        RedrawWindow(w->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        UpdateWindow(w->hwnd);
    });
    report("  the tree alone, the views' native windows left valid", tree_alone, direct);
    bench::eval_text("(send sys set-offscreen? 2)");
    report("  the same through a chain of 2", per_second(n, [&](int) { paint_rect("sys", w, all); }), direct);
    bench::eval_text("(send sys hide)");

    // 1,000 views, then a corner of them: the repaint of 20 costs what
    // the 20 cost.
    bench::eval_text("(define many (make-window desk '(0 . 0) '(300 . 400) '(65535 65535 65535)))"
                     "(make-views many 0 1000 40 10 8)");
    WindowObject* m = window_named_in_bench("many");
    const Grid thousand{1000, 40, 10, 8};
    direct = per_second(n / 4, [&](int) { direct_paint(m->hwnd, thousand, all, brushes); });
    report("paint of a window with 1,000 views", per_second(n / 4, [&](int) { paint_rect("many", m, all); }), direct);
    const RECT corner{0, 0, 50, 40};
    direct = per_second(n * 4, [&](int) { direct_paint(m->hwnd, thousand, corner, brushes); });
    report("  20 of them damaged (inval-rect of a corner)",
           per_second(n * 4, [&](int) { paint_rect("many", m, corner); }), direct);
    for (HBRUSH b : brushes) DeleteObject(b);
}

}  // namespace

int main() {
    return bench::run_under_frame([] {
        window_paints();
        std::string resources = open_gray_table();
        masks();
        transparent_copies();
        close_all_res_files();
        DeleteFileA(resources.c_str());
    });
}
