// The interpreter's inner loop: fib, tak, a loop that makes and calls
// closures, and a loop of message sends, each evaluated from source in fresh
// memory zones. The best of the runs is reported.
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/boot.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/memory.h"
#include "core/reader.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "program/master_modules.h"
#include "program/services.h"
#include "ui/events/boot_pictures.h"

using namespace tolvar;

namespace {

constexpr int RUNS = 5;

const char* const definitions = R"(
(define (fib _n) (if (< _n 2) _n (+ (fib (- _n 1)) (fib (- _n 2)))))
(define (tak _x _y _z)
  (if (not (< _y _x)) _z
      (tak (tak (- _x 1) _y _z) (tak (- _y 1) _z _x) (tak (- _z 1) _x _y))))
(define (closures _n)
  (let ((_sum 0))
    (repeat _n (for-each (lambda (_x) (set! _sum (+ _sum _x))) '(1 2 3)))
    _sum))
(define counter (new-class 'counter))
(counter (defslot count :default 0) (define (bump _by) (set! count (+ count _by))))
(define (sends _n)
  (let ((_c (make-instance counter)))
    (repeat _n (send _c bump 1))
    (_c count)))
)";

struct Case {
    const char* name;
    const char* form;
    const char* unit;
    double units;  // calls or iterations, for the per-unit figure
};

// fib 25 makes 242,785 calls; tak 18 12 6 makes 63,609.
const Case cases[] = {
    {"fib 25", "(fib 25)", "calls", 242785},
    {"tak 18 12 6", "(tak 18 12 6)", "calls", 63609},
    {"closures 100000", "(closures 100000)", "closure calls", 300000},
    {"sends 300000", "(sends 300000)", "sends", 300000},
};

double now_ms() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

void eval_text(const std::string& text) {
    TextInput input(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    for (;;) {
        Value form = read_top_level();
        if (form == TOKEN_END) return;
        if (form != TOKEN_SKIPPED) eval(form);
    }
}

int silent_alert(int, const char* const[4]) { return 1; }

double run_once(const Case& c) {
    MemoryProfile profile{16384, 262144, 16384, 1000000, 4000000, 1000000, 1000000, 0, 0};
    setup_memory_zones(profile, 64u << 20);
    double elapsed = -1;
    {
        BottomFrame bottom;
        boot_init(master_modules, register_boot_primitives);
        CatchFrame top;
        top.tag = sym_toplevel;
        top.link();
        try {
            eval_text(definitions);
            double start = now_ms();
            eval_text(c.form);
            elapsed = now_ms() - start;
        } catch (const thrower&) {
            std::printf("  %s: error %ld\n", c.name, static_cast<long>(last_error.code));
        }
    }
    dispose_memory_zones();
    free_all_handles();
    return elapsed;
}

}  // namespace

int main() {
    install_program_services();
    seam::modal_alert = silent_alert;
    for (const Case& c : cases) {
        double best = -1;
        for (int i = 0; i < RUNS; ++i) {
            double ms = run_once(c);
            if (ms >= 0 && (best < 0 || ms < best)) best = ms;
        }
        std::printf("%-18s %9.1f ms  %7.0f ns per %s\n", c.name, best, best * 1e6 / c.units, c.unit);
    }
    return 0;
}
