// The Prolog engine: naive reverse of a 30-element list (496 logical
// inferences a run) and the 8-queens search with its solutions counted by
// a failing goal, each evaluated from source in fresh memory zones. The
// best of five runs is reported with its logical inferences per second;
// tools/bench.sh runs the same programs (prolog_bench.pl) in SWI-Prolog.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/reader.h"

using namespace tolvar;

namespace {

constexpr int RUNS = 5;

// Clauses are tried newest first: each predicate's clauses are written in
// the reverse of the standard order.
const char* const definitions = R"(
(defclause (app (_h . _t) _l (_h . _r)) (app _t _l _r))
(defclause (app () _l _l))
(defclause (nrev (_h . _t) _r) (nrev _t _rt) (app _rt (list _h) _r))
(defclause (nrev () ()))
(define l30 '(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30))
(define (nrev-runs _k) (repeat _k (nrev l30 _r)))

(defclause (sel _x (_h . _t) (_h . _r)) (sel _x _t _r))
(defclause (sel _x (_x . _t) _t))
(defclause (perm _l (_h . _t)) (sel _h _l _r) (perm _r _t))
(defclause (perm () ()))
(defclause (safe (_q . _qs)) (noattack _q _qs 1) (safe _qs))
(defclause (safe ()))
(defclause (noattack _q (_y . _ys) _d) (/= (- _q _y) _d) (/= (- _y _q) _d) (noattack _q _ys (+ _d 1)))
(defclause (noattack _q () _d))
(define solutions 0)
(define (count-solution) (set! solutions (+ solutions 1)) nil)
(defclause (queens _qs) (perm '(1 2 3 4 5 6 7 8) _qs) (safe _qs) (count-solution))
(define (count-queens) (set! solutions 0) (queens _q) solutions)
)";

struct Case {
    const char* name;
    const char* form;
    double inferences;
};

// For the queens, the inferences SWI-Prolog counts for the same search.
const Case cases[] = {
    {"nrev 30 x 20000", "(nrev-runs 20000)", 20000 * 496.0},
    {"8 queens, all", "(count-queens)", 1098546},
};

double run_once(const Case& c) {
    bench::BootedRuntime runtime(MemoryProfile{16384, 262144, 16384, 1000000, 4000000, 1000000, 1000000, 0, 0},
                                 64u << 20);
    double elapsed = -1;
    if (!runtime.run([&] {
            bench::eval_text(definitions);
            double start = bench::now_ms();
            bench::eval_text(c.form);
            elapsed = bench::now_ms() - start;
        })) {
        std::printf("  in %s\n", c.name);
    }
    return elapsed;
}

}  // namespace

int main() {
    for (const Case& c : cases) {
        double best = -1;
        for (int i = 0; i < RUNS; ++i) {
            double ms = run_once(c);
            if (ms >= 0 && (best < 0 || ms < best)) best = ms;
        }
        std::printf("%-18s %9.1f ms  %9.0f LIPS\n", c.name, best, best > 0 ? c.inferences / (best / 1000) : 0);
    }
    return 0;
}
