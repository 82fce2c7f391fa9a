// Record databases from the language, in a scratch folder: adding 10,000
// records of 16 bytes and writing them back with one update; 1,000
// put-record-number over 100 ids of that database, each written back at
// once (the first hundred added, then changed in place or moved to the end
// as the numbers grow to 4 bytes); adding 100,000
// in ten batches of 10,000, each written back and its handles released (at
// most 32,767 handles live at once); 100,000 lookups by id over 10,000 ids;
// 100,000 size queries through record values; closing and opening the
// 100,000-record database again. Each phase is timed once, loops included;
// the figures go to standard output and to database_bench.txt beside the
// program, where bench/database_peers.py finds them to set them beside
// SQLite's.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/memory.h"

using namespace tolvar;
using namespace tolvar::bench;

namespace {

const char* const definitions = R"(
(define data "0123456789abcdef")
(define (add-batch _db _from _to)
  (while (< _from _to) (add-record (string->handle data) "DATA" _from nil _db) (set! _from (+ _from 1))))
(define (release-batch _db _from _to)
  (while (< _from _to) (release-record (get-record "DATA" _from _db t)) (set! _from (+ _from 1))))
(define (add-in-batches _db _n)
  (let ((_from 0))
    (while (< _from _n)
      (add-batch _db _from (+ _from 10000))
      (update-database _db)
      (release-batch _db _from (+ _from 10000))
      (set! _from (+ _from 10000)))))
(define (put-numbers _db _n)
  (let ((_i 0)) (while (< _i _n) (put-record-number (* _i 1000) "NUMB" (modulo _i 100) _db) (set! _i (+ _i 1)))))
(define (lookups _db _n)
  (let ((_i 0)) (repeat _n (get-record "DATA" _i _db nil) (set! _i (+ _i 1)) (if (= _i 10000) (set! _i 0)))))
(define records (make-vector 10000 nil))
(define (keep-records _db)
  (let ((_i 0)) (while (< _i 10000) (vector-set! records _i (get-record "DATA" _i _db t)) (set! _i (+ _i 1)))))
(define (sizes _n)
  (let ((_i 0)) (repeat _n (get-record-size (vector-ref records _i)) (set! _i (+ _i 1)) (if (= _i 10000) (set! _i 0)))))
)";

struct Phase {
    const char* name;
    const char* setup;  // not timed
    const char* form;   // timed
    double operations;
};

const Phase phases[] = {
    {"add 10,000, one update", R"((create-database-subr "small.db" "TOLV" "BNCH")
                                  (define small (tolvar-open-database "small.db" 2)))",
     "(begin (add-batch small 0 10000) (update-database small))", 1e4},
    {"1,000 numbers, each written", "", "(put-numbers small 1000)", 1e3},
    {"add 100,000, ten updates", R"((create-database-subr "large.db" "TOLV" "BNCH")
                                    (define large (tolvar-open-database "large.db" 2)))",
     "(add-in-batches large 100000)", 1e5},
    {"lookup by id", "", "(lookups large 100000)", 1e5},
    {"size through a record value", "(keep-records large)", "(sizes 100000)", 1e5},
    {"reopen 100,000", "(define records nil)",
     "(begin (tolvar-close-database large nil) (set! large (tolvar-open-database \"large.db\" 2)))", 1},
};

std::string scratch_folder() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "tolvar-database-bench";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* name : {"\\small.db", "\\large.db"}) DeleteFileA((folder + name).c_str());
    return folder;
}

std::string figures_path() {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string path = program;
    return path.substr(0, path.find_last_of('\\') + 1) + "database_bench.txt";
}

}  // namespace

int main() {
    std::string folder = scratch_folder();
    SetCurrentDirectoryA(folder.c_str());
    std::FILE* figures = std::fopen(figures_path().c_str(), "w");
    {
        BootedRuntime runtime(MemoryProfile{16384, 262144, 16384, 1000000, 4000000, 1000000, 1000000, 0, 0},
                              256u << 20);
        runtime.run([&] {
            eval_text(definitions);
            for (const Phase& p : phases) {
                eval_text(p.setup);
                double start = now_ms();
                eval_text(p.form);
                double ms = now_ms() - start;
                double ns = ms * 1e6 / p.operations;
                std::printf("%-30s %10.1f ms %10.0f ns per operation\n", p.name, ms, ns);
                if (figures) std::fprintf(figures, "%s\t%.3f\n", p.name, ms);
            }
        });
    }
    if (figures) std::fclose(figures);
    return 0;
}
