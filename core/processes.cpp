// The process queue, its step and the two kinds of process.
#include "core/processes.h"

#include "core/collector.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/event_poll.h"
#include "core/memory.h"
#include "core/seams.h"

namespace tolvar {

uint32_t live_process_count = 0;

uint64_t process_ticks() {
    static uint32_t last_ms = 0;
    static uint64_t wraps = 0;
    uint32_t ms = seam::tick_ms();
    if (ms < last_ms) wraps += uint64_t(1) << 32;
    last_ms = ms;
    return (wraps + ms) * 3 / 50;
}

namespace {

struct ProcessQueue {
    Process* head = nullptr;
    bool stepping = false;
    Process* running = nullptr;  // the process of the step in progress
};
ProcessQueue queue;

void unlink(Process* p) {
    if (!p->queued) return;
    if (p->prev) p->prev->next = p->next;
    else queue.head = p->next;
    if (p->next) p->next->prev = p->prev;
    p->next = p->prev = nullptr;
    p->queued = false;
}

// Linked before the first process due later: equal wake-ups keep their
// order of insertion.
void link_in_order(Process* p) {
    Process* before = nullptr;
    Process* at = queue.head;
    while (at && at->wake_up <= p->wake_up) {
        before = at;
        at = at->next;
    }
    p->prev = before;
    p->next = at;
    if (before) before->next = p;
    else queue.head = p;
    if (at) at->prev = p;
    p->queued = true;
}

// A process that runs is deleted by its step when it has left the queue.
void delete_process(Process* p) {
    unlink(p);
    if (p == queue.running) {
        p->dead = true;
        return;
    }
    delete p;
}

// The exit of a run restores the events-off depth it began with.
class RunScope {
public:
    explicit RunScope(Process* p) : p_(p), depth_(events_off_depth) { p->running = true; }
    ~RunScope() { p_->running = false; }
    void caught() {
        events_off_depth = depth_;
        p_->dead = true;
    }

private:
    Process* p_;
    int32_t depth_;
};

}  // namespace

Process::Process(Value f, Value n, uint32_t q, Value c) : name(n), function(f), quantum(q), context(c) {
    ++live_process_count;
}

Process::~Process() {
    if (tag_of(handle) == T_POINTER) cell_of(handle)->word1 = 0;
    --live_process_count;
}

void Process::mark() {
    gc_mark(name);
    gc_mark(function);
    gc_mark(context);
    gc_mark(handle);
}

void Process::call(Value f, Value argument) {
    if (context == nil || context == no_value) {
        if (argument == end_marker) apply_value(f);
        else apply_value(f, argument);
    } else {
        if (argument == end_marker) send_to_object(context, f);
        else send_to_object(context, f, argument);
    }
}

void Process::run(uint64_t) {
    RunScope scope(this);
    try {
        wake_up = process_ticks() + quantum;
        call(function);
        if (once) dead = true;
    } catch (const thrower&) {
        scope.caught();
    } catch (...) {
        scope.caught();
        throw;
    }
}

void Process::reset_wake_up() { wake_up = process_ticks() + (delayed ? quantum : 0); }

ClockProcess::ClockProcess(Value s, Value f, Value e, Value n, uint32_t delay, int32_t d, uint32_t q, Value c)
    : Process(f, n, q, c), start_function(s), end_function(e), first_delay(delay), duration(d) {}

void ClockProcess::mark() {
    Process::mark();
    gc_mark(start_function);
    gc_mark(end_function);
}

void ClockProcess::run(uint64_t now) {
    RunScope scope(this);
    try {
        uint64_t since = now - start_tick;
        if (phase == 0) {
            call(start_function);
            phase = 1;
        }
        if (once || static_cast<int64_t>(since) >= duration) {
            call(end_function);
            phase = 2;
            dead = true;
        } else {
            call(function, long_to_value(static_cast<int32_t>(since)));
            elapsed = since;
            wake_up = process_ticks() + quantum;
        }
    } catch (const thrower&) {
        scope.caught();
    } catch (...) {
        scope.caught();
        throw;
    }
}

void ClockProcess::reset_wake_up() {
    start_tick = process_ticks();
    wake_up = start_tick + first_delay;
}

Value insert_process(Process* p, bool reset) {
    unlink(p);
    if (reset) p->reset_wake_up();
    link_in_order(p);
    return p->handle;
}

void requeue_process(Process* p) {
    if (!p->queued) return;
    unlink(p);
    link_in_order(p);
}

void remove_process(Process* p) { delete_process(p); }

void step_processes() {
    if (queue.stepping) return;
    struct Stepping {
        Stepping() { queue.stepping = true; }
        ~Stepping() {
            queue.stepping = false;
            Process* p = queue.running;
            queue.running = nullptr;
            // A process that left the queue while it ran is deleted now.
            if (p && !p->queued) delete p;
        }
    } stepping;
    while (queue.head && queue.head->dead) delete_process(queue.head);
    Process* p = queue.head;
    if (!p) return;
    uint64_t now = process_ticks();
    if (p->running || p->suspended || now < p->wake_up) return;
    queue.running = p;
    try {
        p->run(now);
    } catch (const thrower&) {
    }
    if (!p->queued) return;
    if (p->dead) {
        queue.running = nullptr;
        delete_process(p);
        return;
    }
    requeue_process(p);
}

void cleanup_processes() {
    if (queue.stepping) return;
    for (Process* p = queue.head; p;) {
        Process* next = p->next;
        if (p->dead) delete_process(p);
        p = next;
    }
}

Value process_handles() {
    cleanup_processes();
    Value list = nil;
    for (Process* p = queue.head; p; p = p->next) list = cons(p->handle, list);
    return list;
}

void mark_all_processes() {
    for (Process* p = queue.head; p; p = p->next) p->mark();
    if (queue.running) queue.running->mark();
}

void destroy_process_queue() {
    while (queue.head) delete_process(queue.head);
}

Process* queued_process_named(Value name) {
    for (Process* p = queue.head; p; p = p->next) {
        if (p->name == name) return p;
    }
    return nullptr;
}

void mark_process_object(void* process) { static_cast<Process*>(process)->mark(); }

void release_process_object(void* process) {
    auto* p = static_cast<Process*>(process);
    if (p->queued || p == queue.running) return;
    p->handle = nil;
    delete p;
}

}  // namespace tolvar
