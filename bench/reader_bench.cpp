// The reader's speed on a large source text: every datum of a generated
// text of about 2 MB is read, once as plain source and once as compiled code
// with binary symbol and integer tokens. Each run reads into fresh memory
// zones; the best of the runs is reported.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/handles.h"
#include "core/memory.h"
#include "core/reader.h"

using namespace tolvar;

namespace {

constexpr int RUNS = 5;
constexpr int NAMES = 400;

std::string name_of(int i) { return "name-" + std::to_string(i % NAMES); }

// Definitions in the style of an image's source: nested lists, symbols,
// integers, reals, strings, keywords, variables, quotes and comments.
std::string source_text(size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        text += "; definition " + std::to_string(i) + "\r\n";
        text += "(define (" + name_of(i) + " _a _b . _rest)\r\n";
        text += "  (if (> _a " + std::to_string(i % 1000) + ")\r\n";
        text += "      (send self :" + name_of(i + 1) + " \"a text of some length " + std::to_string(i) + "\" 2.5)\r\n";
        text += "      (let ((_x '(" + name_of(i + 2) + " " + name_of(i + 3) + " -17 #\\a))) (list _x _rest))))\r\n";
    }
    return text;
}

// The same shape as compiled code: symbols and small integers as tokens.
std::string compiled_text(size_t bytes) {
    std::string text;
    auto symbol = [&](int i) {
        int index = 8 + i % NAMES;
        text.push_back(static_cast<char>(0x0F + (index - 8) / 256));
        text.push_back(static_cast<char>((index - 8) % 256));
    };
    for (int i = 0; text.size() < bytes; ++i) {
        text += "(";
        text.push_back(0x00);
        text += " (";
        symbol(i);
        text += " ";
        text.push_back(0x0E);
        text.push_back(0);
        text.push_back(static_cast<char>(8 + (i + 1) % NAMES));
        text += ") (";
        symbol(i + 2);
        text.push_back(0x0B);
        text.push_back(static_cast<char>(i & 0x7F));
        text.push_back(0x0C);
        text.push_back(static_cast<char>(i >> 8));
        text.push_back(static_cast<char>(i));
        text += " \"text\" ";
        symbol(i + 3);
        text += "))\r";
    }
    return text;
}

Handle symb_resource() {
    std::vector<uint8_t> bytes = {NAMES >> 8, NAMES & 0xFF};
    for (int i = 0; i < NAMES; ++i) {
        std::string name = name_of(i);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
    }
    Handle h = NewHandle(static_cast<uint32_t>(bytes.size()));
    std::memcpy(HLock(h), bytes.data(), bytes.size());
    HUnlock(h);
    return h;
}

double seconds_now() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Figures {
    double seconds = 1e30;
    long forms = 0;
};

// One run: fresh zones, boot, then read every datum of the text.
bool read_once(const std::string& text, bool with_index, Figures& best) {
    bench::BootedRuntime runtime(MemoryProfile{20000, 65536, 1024, 1000000, 30000000, 1000000, 1000000, 0, 0},
                                 64u << 20);
    if (!runtime.booted()) return false;
    bool ok = true;
    {
        Handle symb = with_index ? symb_resource() : 0;
        if (symb) load_symbol_index(symb);
        long forms = 0;
        double start = seconds_now();
        try {
            TextInput input(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
            for (Value v; (v = read_top_level()) != TOKEN_END;) ++forms;
        } catch (...) {
            ok = false;
        }
        double elapsed = seconds_now() - start;
        if (ok && elapsed < best.seconds) best = {elapsed, forms};
        load_symbol_index(0);
        if (symb) DisposeHandle(symb);
    }
    return ok;
}

bool report(const char* label, const std::string& text, bool with_index) {
    Figures best;
    for (int run = 0; run < RUNS; ++run) {
        if (!read_once(text, with_index, best)) {
            std::printf("%-16s failed\n", label);
            return false;
        }
    }
    double megabytes = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    std::printf("%-16s %8.2f MB %8ld forms %9.1f ms %8.1f MB/s %10.0f forms/s\n", label, megabytes, best.forms,
                best.seconds * 1000.0, megabytes / best.seconds, static_cast<double>(best.forms) / best.seconds);
    return true;
}

}  // namespace

int main() {
    volatile int stack_mark = 0;
    c_stack_base = reinterpret_cast<uint8_t*>(const_cast<int*>(&stack_mark));
    std::printf("reader, best of %d runs\n", RUNS);
    bool ok = report("source text", source_text(2u << 20), false);
    ok = report("compiled tokens", compiled_text(2u << 20), true) && ok;
    return ok ? 0 : 1;
}
