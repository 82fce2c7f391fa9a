// Cooperative language processes: one queue ordered by wake-up, each step
// (give-time) running at most the due process at its head.
//
// Times are ticks of 1/60 second counted in 64 bits from the system's
// millisecond clock, extended across its wrap, so the queue's order and the
// due test hold for as long as the program runs. The language sees a
// process through its handle, a pointer value of kind process: while the
// handle is reachable it marks its process; a process neither queued,
// running nor reachable is deleted by the collector. Deleting a process
// clears the address in its handle.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

// Ticks since the system started, 64 bits wide.
uint64_t process_ticks();

class Process {
public:
    Process(Value function, Value name, uint32_t quantum, Value context);
    virtual void mark();
    virtual void run(uint64_t now);
    virtual void reset_wake_up();
    virtual ~Process();

    Value name;
    Value function;
    uint32_t quantum;
    uint64_t wake_up = 0;
    uint64_t start_tick = 0;
    Value context;
    Value handle = nil;
    bool once = false;
    bool delayed = false;
    bool running = false;
    bool suspended = false;
    bool dead = false;
    bool queued = false;
    Process* next = nullptr;
    Process* prev = nullptr;

protected:
    // Applies f to the arguments, or sends it to the context.
    void call(Value f, Value argument = end_marker);
};

class ClockProcess : public Process {
public:
    ClockProcess(Value start_function, Value function, Value end_function, Value name, uint32_t first_delay,
                 int32_t duration, uint32_t quantum, Value context);
    void mark() override;
    void run(uint64_t now) override;
    void reset_wake_up() override;

    Value start_function;
    Value end_function;
    uint32_t first_delay;
    int32_t duration;  // -1 when none was given: the clock ends at its first run
    uint64_t elapsed = 0;
    uint8_t phase = 0;  // 0 not started, 1 started, 2 ended
};

// The queue's operations.
Value insert_process(Process* p, bool reset);
void remove_process(Process* p);
void step_processes();
void cleanup_processes();
Value process_handles();
void mark_all_processes();
void destroy_process_queue();
Process* queued_process_named(Value name);
// Unlinks and links again without reset, when queued.
void requeue_process(Process* p);

// The collector's side: a live handle marks its process, a dead one that
// still holds an address deletes it.
void mark_process_object(void* process);
void release_process_object(void* process);

// Processes that exist (queued or not).
extern uint32_t live_process_count;


}  // namespace tolvar
