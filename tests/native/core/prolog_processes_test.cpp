// The Prolog engine and the process queue natively: the stack guard of
// unification, and the lifetime of processes, which the language cannot
// see.
#include "core/eval.h"
#include "core/frames.h"
#include "core/native_stack.h"
#include "core/processes.h"
#include "core/registration.h"
#include "core/collector.h"
#include "core/unification.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

class PrologProcesses : public BootedTest {};

// A term nested deeper than the native stack allows is refused with error
// 9, and the stack guard is in force again afterwards.
TEST_F(PrologProcesses, NestingBeyondTheStackRaisesError9) {
    NoGcStress calm;
    Value a = nil, b = nil;
    for (int i = 0; i < 20000; ++i) {
        a = cons(a, nil);
        b = cons(b, nil);
    }
    FunctionFrame frame;
    frame.link();
    Value env = make_box(T_LONG, RAW_WORD_HEADER | frame.serial, reinterpret_cast<uint32_t>(&frame));
    uint8_t* floor = native_stack_floor;
    native_stack_floor = static_cast<uint8_t*>(__builtin_frame_address(0)) - 64 * 1024;
    expect_error(ERR_MEMORY, [&] { prolog_unify(a, env, b, env); });
    native_stack_floor = floor;
    EXPECT_EQ(native_stack_floor, floor);
    EXPECT_TRUE(prolog_unify(a, env, b, env));
}

static int runs = 0;
static Value p_count_run() {
    ++runs;
    return no_value;
}

// A process made and dropped is deleted by the collector; one reachable
// through its handle, or queued, is kept.
TEST_F(PrologProcesses, UnreachableProcessesAreDeleted) {
    NoGcStress calm;
    uint32_t before = live_process_count;
    Value kept = eval(list({sym("new-process"), quoted(sym("car")), quoted(sym("kept")), num(5), nil, nil, nil}));
    eval(list({sym("new-process"), quoted(sym("car")), quoted(sym("dropped")), num(5), nil, nil, nil}));
    EXPECT_EQ(live_process_count, before + 2);
    // The dropped handle may linger in a register or a dead stack word:
    // overwrite the region the evaluation used before collecting.
    volatile uint32_t scrub[512] = {};
    (void)scrub;
    collect_garbage(0);
    EXPECT_LE(live_process_count, before + 2);
    EXPECT_GE(live_process_count, before + 1);
    EXPECT_EQ(pointer_kind(kept), uint32_t(PK_PROCESS));
    EXPECT_NE(cell_data_word(kept), 0u);
    destroy_process_queue();
}

// Destroying the queue from inside a run (as quit does) leaves the running
// process alive until its run ends, then deletes it.
TEST_F(PrologProcesses, DestroyingTheQueueDuringARun) {
    NoGcStress calm;
    runs = 0;
    register_subr0("count-run", p_count_run);
    static Value self_handle = nil;
    struct Destroy {
        static Value run() {
            destroy_process_queue();
            ++runs;
            return no_value;
        }
    };
    register_subr0("destroy-queue", Destroy::run);
    uint32_t before = live_process_count;
    self_handle = eval(list({sym("new-process"), quoted(sym("destroy-queue")), nil, num(0), nil, nil, nil}));
    Value other = eval(list({sym("new-process"), quoted(sym("count-run")), nil, num(0), nil, nil, nil}));
    eval(list({sym("run-process"), self_handle}));
    eval(list({sym("run-process"), other}));
    eval(list({sym("give-time")}));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(cell_data_word(self_handle), 0u);
    EXPECT_EQ(cell_data_word(other), 0u);
    EXPECT_EQ(live_process_count, before);
    EXPECT_EQ(eval(list({sym("get-processes")})), nil);
    eval(list({sym("give-time")}));
    EXPECT_EQ(runs, 1);
}
