// The interpreter's inner loop: fib, tak, a loop that makes and calls
// closures, a loop of message sends, and one function both called plainly
// and sent as a method, each evaluated from source in fresh memory zones.
// The best of the runs is reported.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/reader.h"

using namespace tolvar;
using namespace tolvar::bench;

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
(define (plain-step _x) (+ _x 1))
(define (plain-steps _n) (let ((_i 0)) (repeat _n (set! _i (plain-step _i))) _i))
(define stepper (new-class 'stepper))
(stepper (define (step _x) (+ _x 1)))
(define (method-steps _n)
  (let ((_s (make-instance stepper)) (_i 0)) (repeat _n (set! _i (send _s step _i))) _i))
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

// The same function called and sent as a method: the cost of a send.
const Case plain_calls = {"calls 1000000", "(plain-steps 1000000)", "calls", 1000000};
const Case method_sends = {"method sends 1000000", "(method-steps 1000000)", "sends", 1000000};

double run_once(const Case& c) {
    BootedRuntime runtime(MemoryProfile{16384, 262144, 16384, 1000000, 4000000, 1000000, 1000000, 0, 0}, 64u << 20);
    double elapsed = -1;
    if (!runtime.run([&] {
            eval_text(definitions);
            double start = now_ms();
            eval_text(c.form);
            elapsed = now_ms() - start;
        })) {
        std::printf("  in %s\n", c.name);
    }
    return elapsed;
}

double best_of(const Case& c, int runs) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        double ms = run_once(c);
        if (ms >= 0 && (best < 0 || ms < best)) best = ms;
    }
    return best;
}

void report(const Case& c, double ms) {
    std::printf("%-22s %9.1f ms  %7.0f ns per %s\n", c.name, ms, ms * 1e6 / c.units, c.unit);
}

}  // namespace

int main() {
    for (const Case& c : cases) report(c, best_of(c, RUNS));
    // A send against a plain call of the same function, run in turn so
    // that a drift of the machine's speed touches both alike.
    double call = -1, send = -1;
    for (int i = 0; i < 2 * RUNS; ++i) {
        double c = best_of(plain_calls, 1), s = best_of(method_sends, 1);
        if (call < 0 || c < call) call = c;
        if (send < 0 || s < send) send = s;
    }
    report(plain_calls, call);
    report(method_sends, send);
    std::printf("a method send takes %.2f times a plain call of the same function\n", send / call);
    return 0;
}
