// The 21 process primitives. A process argument is a process handle or a
// symbol naming a queued process; a deleted handle, an unknown name or any
// other value names no process, and the primitives then do nothing and
// answer no value.
#include "core/collector.h"
#include "core/modules.h"
#include "core/processes.h"
#include "core/registration.h"

namespace tolvar {

static Process* process_of(Value v) {
    if (tag_of(v) == T_POINTER && payload_of(v) != 0 && header_tag(v) == H_POINTER && pointer_kind(v) == PK_PROCESS) {
        return cell_data_pointer<Process>(v);
    }
    if (is_symbol(v)) return queued_process_named(v);
    return nullptr;
}

static bool flag(Value v) { return v != nil && v != no_value; }

// A nil name with a symbol as function takes the function as name.
static Value process_name(Value name, Value function) { return name == nil && is_symbol(function) ? function : name; }

// The handle is made before the process, so that nothing allocates while
// the process alone holds its values.
static Value new_handle() { return make_pointer_value(nullptr, PK_PROCESS); }

static Value give_handle(Value handle, Process* p) {
    cell_of(handle)->word1 = reinterpret_cast<uint32_t>(p);
    p->handle = handle;
    return handle;
}

static Value p_new_process(Value function, Value name, Value quantum, Value delayed, Value once, Value context) {
    uint32_t q = quantum == nil ? 0 : value_to_ulong(quantum);
    Value handle = new_handle();
    auto* p = new Process(function, process_name(name, function), q, context);
    p->delayed = flag(delayed);
    p->once = flag(once);
    return give_handle(handle, p);
}

static Value p_new_clock_process(Value start, Value function, Value end, Value name, Value first_delay,
                                 Value duration, Value quantum, Value context) {
    uint32_t delay = first_delay == nil ? 0 : value_to_ulong(first_delay);
    int32_t d = duration == nil ? -1 : value_to_long(duration);
    uint32_t q = quantum == nil ? 0 : value_to_ulong(quantum);
    Value handle = new_handle();
    auto* p = new ClockProcess(start, function, end, process_name(name, function), delay, d, q, context);
    return give_handle(handle, p);
}

static Value p_run_process(Value v) {
    Process* p = process_of(v);
    return p ? insert_process(p, true) : no_value;
}

static Value p_kill_process(Value v) {
    if (Process* p = process_of(v)) {
        if (p->running) p->dead = true;
        else remove_process(p);
    }
    return no_value;
}

static Value p_get_processes() { return process_handles(); }

static Value p_cleanup_processes() {
    cleanup_processes();
    return no_value;
}

static Value p_find_process(Value name) {
    Process* p = queued_process_named(name);
    return p ? p->handle : nil;
}

static Value p_reset_process(Value v) {
    if (Process* p = process_of(v)) {
        p->wake_up = process_ticks() + p->quantum;
        requeue_process(p);
    }
    return no_value;
}

static Value p_wake_up_process(Value v) {
    if (Process* p = process_of(v)) {
        p->wake_up = process_ticks();
        requeue_process(p);
    }
    return no_value;
}

static Value p_suspend_process(Value v) {
    if (Process* p = process_of(v)) p->suspended = true;
    return no_value;
}

static Value p_resume_process(Value v) {
    if (Process* p = process_of(v)) p->suspended = false;
    return no_value;
}

static Value p_process_suspended(Value v) {
    Process* p = process_of(v);
    return p ? truth(p->suspended) : no_value;
}

static Value p_process_running(Value v) {
    Process* p = process_of(v);
    return p ? truth(p->running) : no_value;
}

static Value p_process_name(Value v) {
    Process* p = process_of(v);
    return p ? p->name : no_value;
}

static Value p_process_function(Value v) {
    Process* p = process_of(v);
    return p ? p->function : no_value;
}

static Value p_process_context(Value v) {
    Process* p = process_of(v);
    return p ? p->context : no_value;
}

static Value low_bits(uint64_t n) { return make_value(T_INTEGER, static_cast<uint32_t>(n)); }

static Value p_process_quantum(Value v) {
    Process* p = process_of(v);
    return p ? low_bits(p->quantum) : no_value;
}

static Value p_process_wake_up(Value v) {
    Process* p = process_of(v);
    return p ? low_bits(p->wake_up) : no_value;
}

static Value p_set_process_quantum(Value v, Value n) {
    if (Process* p = process_of(v)) {
        uint32_t q = value_to_ulong(n);
        p->quantum = q;
        p->wake_up += q;
        requeue_process(p);
    }
    return no_value;
}

static Value p_give_time() {
    step_processes();
    return no_value;
}

void processes_module_init() {
    register_subr6("new-process", p_new_process);
    register_subr8("new-clock-process", p_new_clock_process);
    register_subr1("run-process", p_run_process);
    register_subr1("kill-process", p_kill_process);
    register_subr0("get-processes", p_get_processes);
    register_subr0("cleanup-processes", p_cleanup_processes);
    register_subr1("find-process", p_find_process);
    register_subr1("reset-process", p_reset_process);
    register_subr1("wake-up-process", p_wake_up_process);
    register_subr1("suspend-process", p_suspend_process);
    register_subr1("resume-process", p_resume_process);
    register_subr1("process-suspended?", p_process_suspended);
    register_subr1("get-process-suspended?", p_process_suspended);
    register_subr1("get-process-running?", p_process_running);
    register_subr1("get-process-name", p_process_name);
    register_subr1("get-process-function", p_process_function);
    register_subr1("get-process-context", p_process_context);
    register_subr1("get-process-quantum", p_process_quantum);
    register_subr1("get-process-wake-up", p_process_wake_up);
    register_subr2("set-process-quantum", p_set_process_quantum);
    register_subr0("give-time", p_give_time);
}

}  // namespace tolvar
