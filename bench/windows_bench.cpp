// The window tree: hit tests through 500 views with click zones (each view
// asked point-in-click-zone? as the window procedure asks it), beside the
// same walk with the zones tested natively; and a collection that marks a
// tree of 10,000 sibling views, beside one without them.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "bench/frame_bench_support.h"
#include "core/boot.h"
#include "core/collector.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/memory.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "library/native_links.h"
#include "program/master_modules.h"
#include "program/services.h"
#include "program/way_out.h"
#include "ui/events/frame_window.h"
#include "ui/window/hit_testing.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_object.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::bench;

namespace {

template <typename F>
double best_ms(int rounds, F f) {
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        double start = now_ms();
        f();
        double ms = now_ms() - start;
        if (ms < best) best = ms;
    }
    return best;
}

// The value of the first form of the text.
Value value_of(const char* text) {
    TextInput input(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)));
    return eval(read_top_level());
}

const char* const prelude = R"(
(define windows nil)
(define (make-window _parent _where _size)
  (define w (make-instance win))
  (w (set! parent _parent) t)
  (send w link-object)
  (send w set-constructor (list (list 'config (list :position _where :size _size))))
  (send w open)
  (set! windows (cons w windows))
  w)
(define root (make-window nil '(0 . 0) '(0 . 0)))
(define desk (make-window root '(0 . 0) '(420 . 520)))
(define sys (make-window desk '(0 . 0) '(400 . 500)))
)";

// 500 views of 20 x 16 in a grid of 25 x 20, each with an oval click zone
// (closed) or a triangle (open, taken near its outline), all visible.
void make_views() {
    eval_text(window_class_prelude);
    eval_text(prelude);
    std::string text;
    for (int i = 0; i < 500; ++i) {
        int x = (i % 25) * 20, y = (i / 25) * 20;
        text += "(define v (make-window sys '(" + std::to_string(y) + " . " + std::to_string(x) + ") '(16 . 20)))\n";
        text += i % 2 ? "(v (set! closed-zone? nil) t)\n" : "";
    }
    eval_text(text);
    WindowObject* system = window_of(symbol_global_value(define_global("sys", no_value)));
    system->visible = 1;
    int i = 499;
    for (WindowObject* v = system->first_child; v; v = v->next_sibling, --i) {
        v->visible = 1;
        v->click_zone = value_of(i % 2 ? "'((0 . 0) (0 . 20) (16 . 10))" : "'(0 0 20 16)");
        v->close_flag = i % 2 == 0;
    }
}

void hit_tests() {
    make_views();
    WindowObject* system = window_of(symbol_global_value(define_global("sys", no_value)));
    const int n = 400;
    int found = 0;
    double through_sends = best_ms(3, [&] {
        for (int k = 0; k < n; ++k) {
            int16_t x = static_cast<int16_t>((k * 37) % 500), y = static_cast<int16_t>((k * 53) % 400);
            found += window_hit_test(system, x, y) != nullptr;
        }
    });
    // The same front-to-back walk, each zone tested without a send.
    double native = best_ms(3, [&] {
        for (int k = 0; k < n; ++k) {
            int16_t x = static_cast<int16_t>((k * 37) % 500), y = static_cast<int16_t>((k * 53) % 400);
            for (WindowObject* v = system->first_child; v; v = v->next_sibling) {
                POINT p = map_point_between_windows(system, v, POINT{x, y});
                if (point_in_click_zone(v, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y))) {
                    ++found;
                    break;
                }
            }
        }
    });
    std::printf("%-46s %10.0f/s   native walk %10.0f/s   (%.2f)\n", "hit test through 500 views with click zones",
                n / (through_sends / 1000), n / (native / 1000), native / through_sends);
    std::printf("%-46s %10.2f us\n", "  a view asked point-in-click-zone?", through_sends * 1000 / n / 500);
}

// 10,000 sibling views under one system window, without native windows:
// the tree alone keeps them.
void marking() {
    eval_text("(define many nil)");
    double empty = best_ms(5, [] { collect_garbage(0); });
    WindowObject* system = window_of(symbol_global_value(define_global("sys", no_value)));
    WindowObject* saved_first = system->first_child;
    system->first_child = nullptr;
    for (int i = 0; i < 10000; ++i) {
        Value instance = value_of("(make-instance obj-window)");
        set_symbol_global_value(define_global("one", no_value), instance);
        eval_text("(send one link-object)");
        WindowObject* v = window_of(instance);
        v->language_object = instance;
        window_link_front(v, system);
        v->system_window = system;
    }
    set_symbol_global_value(define_global("one", no_value), nil);
    double with_tree = best_ms(5, [] { collect_garbage(0); });
    std::printf("%-46s %10.2f ms   without them %8.2f ms\n", "a collection marking 10,000 sibling views", with_tree,
                empty);
    // Unlinked again, so that the exit frees nothing twice.
    for (WindowObject* v = system->first_child; v;) {
        WindowObject* next = v->next_sibling;
        v->parent = v->next_sibling = v->system_window = nullptr;
        v = next;
    }
    system->first_child = saved_first;
}

}  // namespace

int main() {
    return bench::run_under_frame([] {
        hit_tests();
        marking();
    });
}
