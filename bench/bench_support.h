// What the benchmarks share: a clock, evaluation of source text, and an
// answer for every alert so that none waits for a click.
#pragma once

#include <windows.h>

#include <string>

#include "core/eval.h"
#include "core/reader.h"

namespace tolvar::bench {

inline double now_ms() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

inline void eval_text(const std::string& text) {
    TextInput input(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    for (;;) {
        Value form = read_top_level();
        if (form == TOKEN_END) return;
        if (form != TOKEN_SKIPPED) eval(form);
    }
}

inline int silent_alert(int, const char* const[4]) { return 1; }

// The best of three rounds of count calls of f(i), in calls a second.
template <typename F>
double per_second(int count, F f) {
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        double start = now_ms();
        for (int i = 0; i < count; ++i) f(i);
        double rate = count / ((now_ms() - start) / 1000.0);
        if (rate > best) best = rate;
    }
    return best;
}

}  // namespace tolvar::bench
