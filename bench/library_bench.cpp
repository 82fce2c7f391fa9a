// The library's data structures from the language: hash-ref and hash-set!
// over 300 symbols, vector-ref and vector-set! loops, array-ref on a 2-D
// array, format of a line with a few directives, and Kernighan and Van
// Wyk's string test: a string grown by a string-append of five parts and
// cut by two substrings, from 6 characters to 32,758, 4,000 times (an
// operation is one growth: the append, the cut and the append of the
// halves). Each loop is evaluated
// from source in one set of memory zones; the best of the runs is reported
// per operation, loop included, as the peers' programs in bench/peers/
// (library.scm, library.el, library.lua, run by peers.py) report theirs.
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
(define keys (make-vector 300 nil))
(define (make-keys)
  (let ((_i 0))
    (while (< _i 300) (vector-set! keys _i (string->symbol (format t "key~a" _i))) (set! _i (+ _i 1)))))
(make-keys)
(define table (new-hash))
(define (hash-sets _n)
  (let ((_i 0))
    (repeat _n (hash-set! table (vector-ref keys _i) _i) (set! _i (+ _i 1)) (if (= _i 300) (set! _i 0)))))
(define (hash-refs _n)
  (let ((_i 0))
    (repeat _n (hash-ref table (vector-ref keys _i)) (set! _i (+ _i 1)) (if (= _i 300) (set! _i 0)))))
(define numbers (make-vector 1000 0))
(define (vector-sets _n)
  (let ((_i 0))
    (repeat _n (vector-set! numbers _i _i) (set! _i (+ _i 1)) (if (= _i 1000) (set! _i 0)))))
(define (vector-refs _n)
  (let ((_i 0))
    (repeat _n (vector-ref numbers _i) (set! _i (+ _i 1)) (if (= _i 1000) (set! _i 0)))))
(define grid (make-array 30 30))
(define (array-refs _n)
  (let ((_i 0) (_j 0))
    (repeat _n
      (array-ref grid _i _j)
      (set! _i (+ _i 1))
      (if (= _i 30) (begin (set! _i 0) (set! _j (+ _j 1)) (if (= _j 30) (set! _j 0)))))))
(define (formats _n) (repeat _n (format t "~a: ~5a|~x ~,2f~%" 'item 42 255 2.5)))
(define s "abcdef")
(define (grow)
  (set! s (string-append "123" s "456" s "789"))
  (set! s (string-append (substring s (quotient (string-length s) 2) (string-length s))
                         (substring s 0 (+ 1 (quotient (string-length s) 2)))))
  s)
(define (trial _n) (while (<= (string-length s) _n) (grow)) (string-length s))
(define (string-trials _k) (repeat _k (set! s "abcdef") (trial 32000)))
)";

struct Case {
    const char* name;
    const char* form;
    double operations;
};

const Case cases[] = {
    {"hash-set!", "(hash-sets 1000000)", 1e6},
    {"hash-ref", "(hash-refs 1000000)", 1e6},
    {"vector-set!", "(vector-sets 1000000)", 1e6},
    {"vector-ref", "(vector-refs 1000000)", 1e6},
    {"array-ref 2-D", "(array-refs 1000000)", 1e6},
    {"format line", "(formats 100000)", 1e5},
    {"string grow", "(string-trials 4000)", 4000 * 11.0},
};

}  // namespace

int main() {
    BootedRuntime runtime(MemoryProfile{16384, 262144, 16384, 1000000, 4000000, 1000000, 1000000, 0, 0}, 64u << 20);
    runtime.run([] {
        eval_text(definitions);
        for (const Case& c : cases) {
            double best = -1;
            for (int i = 0; i < RUNS; ++i) {
                double start = now_ms();
                eval_text(c.form);
                double ms = now_ms() - start;
                if (best < 0 || ms < best) best = ms;
            }
            std::printf("%-14s %7.1f ns per operation\n", c.name, best * 1e6 / c.operations);
        }
    });
    return 0;
}
