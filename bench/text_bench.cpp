// Text searching and comparing from the language: search-buffer-subr over a
// 1 MB text with 1, 5 and 20 patterns, counting every match by searching
// again after each, and compare-buffers of two 5,000-line texts that differ
// in some 300 lines. The texts are made here from a fixed seed and written
// into text_data/ beside this program, so that bench/peers.py can time
// GNU grep -F and GNU diff on the same files; lines end with CR LF, which
// both read as the same lines. The best of the runs is reported.
//
//   text_bench.exe [--write-only]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/handles.h"
#include "core/memory.h"
#include "core/symbols.h"

using namespace tolvar;
using namespace tolvar::bench;

namespace {

constexpr int RUNS = 5;
constexpr size_t TEXT_BYTES = 1 << 20;
constexpr int COMPARED_LINES = 5000;
constexpr int PATTERN_COUNT = 20;

uint32_t seed = 20261219;
uint32_t next(uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
}

std::string random_word(uint32_t shortest, uint32_t longest) {
    std::string w;
    for (uint32_t n = shortest + next(longest - shortest + 1); n > 0; --n) w += static_cast<char>('a' + next(26));
    return w;
}

// A line of words from the vocabulary, about 60 bytes, with its CR LF.
std::string random_line(const std::vector<std::string>& words) {
    std::string line;
    for (uint32_t target = 40 + next(40); line.size() < target;) line += words[next(words.size())] + ' ';
    line.back() = '\r';
    return line + '\n';
}

struct Data {
    std::string text, old_lines, new_lines;
    std::vector<std::string> patterns;
};

// The 1 MB text holds each pattern once, in its last twentieth, so that
// every search reads it nearly to the end.
Data make_data() {
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) words.push_back(random_word(2, 9));
    Data d;
    while (d.text.size() < TEXT_BYTES) d.text += random_line(words);
    d.text.resize(TEXT_BYTES);
    while (d.patterns.size() < PATTERN_COUNT) {
        std::string p = random_word(7, 10);
        if (d.text.find(p) == std::string::npos) d.patterns.push_back(p);
    }
    for (size_t i = 0; i < d.patterns.size(); ++i) {
        size_t at = TEXT_BYTES - TEXT_BYTES / 20 + i * (TEXT_BYTES / 20 / PATTERN_COUNT);
        d.text.replace(at, d.patterns[i].size(), d.patterns[i]);
    }

    std::vector<std::string> old_lines, new_lines;
    for (int i = 0; i < COMPARED_LINES; ++i) old_lines.push_back(random_line(words));
    for (const std::string& line : old_lines) {
        switch (next(50)) {
        case 0: new_lines.push_back(random_line(words)); break;  // changed
        case 1: break;                                            // deleted
        case 2: new_lines.push_back(random_line(words)); new_lines.push_back(line); break;  // inserted
        default: new_lines.push_back(line);
        }
    }
    for (const std::string& line : old_lines) d.old_lines += line;
    for (const std::string& line : new_lines) d.new_lines += line;
    return d;
}

std::string data_folder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\')) + "\\text_data";
}

void write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void write_data(const Data& d) {
    std::string folder = data_folder();
    CreateDirectoryA(folder.c_str(), nullptr);
    write_file(folder + "\\text.txt", d.text);
    write_file(folder + "\\old.txt", d.old_lines);
    write_file(folder + "\\new.txt", d.new_lines);
    write_file(folder + "\\empty.txt", "");
    for (int n : {1, 5, 20}) {
        std::string list;
        for (int i = 0; i < n; ++i) list += d.patterns[i] + "\n";
        write_file(folder + "\\patterns-" + std::to_string(n) + ".txt", list);
    }
}

// A memory pointer holding the bytes, bound to the global name.
void define_buffer(const char* name, const std::string& bytes) {
    Ptr p = NewPtr(static_cast<uint32_t>(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    define_global(name, make_pointer_value(p, PK_MEMORY_POINTER));
}

std::string pattern_list(const Data& d, int n) {
    std::string list = "'(";
    for (int i = 0; i < n; ++i) list += "\"" + d.patterns[i] + "\" ";
    return list + ")";
}

const char* const definitions = R"(
(set! Search-Match (make-vector 256 nil))
(define (count-matches _patterns _buffer _size)
  (let* ((_n 0) (_found (search-buffer-subr _patterns _buffer 0 _size nil nil nil)))
    (while _found
      (set! _n (+ _n 1))
      (set! _found (search-buffer-subr _patterns _buffer (+ (cdr _found) 1) _size nil nil nil)))
    _n))
(define answer nil)
)";

double best_of_runs(const std::string& form) {
    double best = -1;
    for (int i = 0; i < RUNS; ++i) {
        double start = now_ms();
        eval_text(form);
        double ms = now_ms() - start;
        if (best < 0 || ms < best) best = ms;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    Data d = make_data();
    write_data(d);
    if (argc > 1 && std::strcmp(argv[1], "--write-only") == 0) return 0;

    BootedRuntime runtime(MemoryProfile{16384, 262144, 16384, 1000000, 4000000, 1000000, 1000000, 0, 0}, 64u << 20);
    bool ran = runtime.run([&] {
        eval_text(definitions);
        define_buffer("text", d.text);
        define_buffer("old-lines", d.old_lines);
        define_buffer("new-lines", d.new_lines);
        std::printf("tolvar, in-process, best of %d (the same files as peers.py's grep and diff)\n", RUNS);
        for (int n : {1, 5, 20}) {
            std::string form = "(set! answer (count-matches " + pattern_list(d, n) + " text " +
                               std::to_string(d.text.size()) + "))";
            double ms = best_of_runs(form);
            std::printf("  search-buffer-subr, %2d pattern%s over 1 MB  %7.2f ms  (%ld matches)\n", n,
                        n == 1 ? " " : "s", ms,
                        static_cast<long>(fixnum_payload(symbol_global_value(intern_copy("answer", no_value)))));
        }
        std::string form = "(set! answer (compare-buffers old-lines " + std::to_string(d.old_lines.size()) +
                           " new-lines " + std::to_string(d.new_lines.size()) + "))";
        double ms = best_of_runs(form);
        Value answer = symbol_global_value(intern_copy("answer", no_value));
        std::printf("  compare-buffers, 5,000 lines                %7.2f ms  (%ld runs)\n", ms,
                    static_cast<long>(fixnum_payload(car(answer))));
    });
    return ran ? 0 : 1;
}
