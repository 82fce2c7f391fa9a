#include "core/frames.h"

#include "core/channels.h"
#include "core/current_object.h"
#include "core/native_stack.h"

namespace tolvar {

Frame* frame_chain_head = nullptr;
BottomFrame* bottom_frame = nullptr;
uint32_t frame_serial = 0;

CleanupFrame::~CleanupFrame() {
    // After the exit sequence freed the zones no language code can run.
    if (!cleanup_function || !memory_block) return;
    CleanupFunction f = cleanup_function;
    cleanup_function = nullptr;
    try {
        f(cleanup_argument);
    } catch (...) {
        // An exit is already passing; it goes on and the cleanup's own exit
        // is dropped.
    }
}

void CleanupFrame::run() {
    if (!cleanup_function) return;
    CleanupFunction f = cleanup_function;
    cleanup_function = nullptr;
    f(cleanup_argument);
}


ReaderFrame::ReaderFrame()
    : saved_input_state(input_state), saved_input_object(input_object),
      saved_input_function(reinterpret_cast<void*>(input_function)) {}

ReaderFrame::~ReaderFrame() {
    input_state = saved_input_state;
    input_object = saved_input_object;
    input_function = reinterpret_cast<InputFunction>(saved_input_function);
}

OutputFrame::OutputFrame()
    : saved_output_target(output_target), saved_output_state(output_state),
      saved_output_function(reinterpret_cast<void*>(output_function)) {}

OutputFrame::~OutputFrame() {
    output_target = saved_output_target;
    output_state = saved_output_state;
    output_function = reinterpret_cast<OutputFunction>(saved_output_function);
}

BottomFrame::BottomFrame() : saved_head_(prev), saved_stack_base_(c_stack_base) {
    prev = nullptr;
    link();
    bottom_frame = this;
    c_stack_base = reinterpret_cast<uint8_t*>(this) + sizeof(*this);
    note_native_stack_bounds();
}

BottomFrame::~BottomFrame() {
    c_stack_base = saved_stack_base_;
    bottom_frame = nullptr;
    prev = saved_head_;
}

void BottomFrame::rebase() { saved_stack_top = slot_base = lisp_stack_base; }

}  // namespace tolvar
