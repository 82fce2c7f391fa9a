// The profiler switch, which the development environment sets and reads
// (nothing is counted), the profile form, the stack flag, and wait-key, a
// wait for a keyboard message with a time-out.
#include <windows.h>

#include "core/clock_wait.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/modules.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/seams.h"

namespace tolvar {

namespace {

uint8_t profiler_switch = 0;
uint32_t stack_flag = 0;  // nothing reads it

// (profile label form...): the forms after the label in sequence; a lone
// form is itself evaluated.
Value p_profile(Value forms) {
    if (!is_pair(forms)) return no_value;
    if (!is_pair(cdr(forms))) return eval(car(forms));
    return eval_sequence(cdr(forms));
}

Value p_get_profiler() { return truth(profiler_switch == 1); }

Value p_set_profiler(Value on) {
    profiler_switch = is_true_value(on) ? 1 : 0;
    return no_value;
}

Value p_reset_stack_flag() {
    stack_flag = 0;
    return no_value;
}

// (elapsed . wParam) of the first keyboard message taken from the queue
// within n milliseconds, else (n). Nothing is dispatched: other messages
// stay queued, and the one taken is gone.
Value p_wait_key(Value n_value) {
    int32_t n = value_to_long(n_value);
    if (n > 0) {
        FineTimer fine;
        uint32_t start = seam::tick_ms();
        for (;;) {
            MSG msg;
            bool key = PeekMessageA(&msg, nullptr, WM_KEYFIRST, 0x0108, PM_REMOVE);
            uint32_t elapsed = seam::tick_ms() - start;  // right across the wrap of the count
            if (key) {
                RootedValue time(long_to_value(static_cast<int32_t>(elapsed)));
                return cons(time, long_to_value(static_cast<int32_t>(msg.wParam)));
            }
            if (elapsed >= static_cast<uint32_t>(n)) break;
            // Sleeps until a message arrives or the time is up, instead of
            // spinning. Without MWMO_INPUTAVAILABLE only messages that came
            // after the peek wake it: another message left in the queue
            // would make every turn return at once.
            if (uint32_t ms = sleep_allowance(static_cast<uint32_t>(n) - elapsed)) {
                MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_KEY | QS_POSTMESSAGE, 0);
            }
        }
    }
    return cons(long_to_value(n), nil);
}

}  // namespace

void profiler_module_init() {
    register_special("profile", p_profile, DESC_MARKED);
    register_subr0("get-profiler?", p_get_profiler, DESC_MARKED);
    register_subr1("set-profiler?", p_set_profiler, DESC_MARKED);
    register_subr0("reset-stack-flag", p_reset_stack_flag, DESC_MARKED);
    register_subr1("wait-key", p_wait_key, DESC_MARKED);
}

}  // namespace tolvar
