// The dynamic frame chain. A frame lives on the native stack for the length
// of the scope that builds it: the constructor saves its piece of state, the
// scope fills its fields and then links it (frame_chain_head := frame), and
// the destructor restores the state and unlinks it, on a normal exit and
// while an exception passes alike.
#pragma once

#include <cstdint>

#include "core/current_object.h"
#include "core/memory.h"
#include "core/value.h"

namespace tolvar {

class FunctionFrame;

class Frame {
public:
    enum Kind : uint32_t {
        FUNCTION = 0,
        PRIMITIVE = 1,
        CONTEXT = 2,
        CATCH = 3,
        CLEANUP = 4,
        READER = 5,
        OUTPUT = 6,
        OTHER = 7,
        PROLOG = 8,
    };

    virtual Kind kind() const { return OTHER; }
    virtual bool matches_tag(Value) const { return false; }

    void link();

    Frame* prev;
    FunctionFrame* function_frame;

protected:
    Frame();
    // For a head already at hand, with its function frame.
    Frame(Frame* head, FunctionFrame* head_function) : prev(head), function_frame(head_function) {}
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
};

extern Frame* frame_chain_head;
class BottomFrame;
extern BottomFrame* bottom_frame;

inline void Frame::link() { frame_chain_head = this; }
// Inline: a frame is built for every call.
inline Frame::Frame() : prev(frame_chain_head), function_frame(frame_chain_head ? frame_chain_head->function_frame : nullptr) {}
inline Frame::~Frame() { frame_chain_head = prev; }

class CatchFrame : public Frame {
public:
    CatchFrame() = default;
    Kind kind() const override { return CATCH; }
    bool matches_tag(Value t) const override { return t == tag; }

    Value tag = nil;
    int32_t saved_events_off_depth = 0;
};

using CleanupFunction = void (*)(uint32_t argument);

// The cleanup runs while the frame is still the head. A cleanup that raises
// while an exception is already passing is dropped, so that no exception
// leaves the destructor.
class CleanupFrame : public Frame {
public:
    CleanupFrame() = default;
    ~CleanupFrame();
    Kind kind() const override { return CLEANUP; }

    // Runs the cleanup once, on the normal way out, so that an exit it
    // raises goes on to the caller; the destructor runs it otherwise.
    void run();

    CleanupFunction cleanup_function = nullptr;
    uint32_t cleanup_argument = 0;
};

class StackMarkFrame : public Frame {
public:
    StackMarkFrame() : saved_stack_top(lisp_stack_top), slot_base(lisp_stack_top) {}
    StackMarkFrame(Frame* head, FunctionFrame* head_function)
        : Frame(head, head_function), saved_stack_top(lisp_stack_top), slot_base(lisp_stack_top) {}
    ~StackMarkFrame() { lisp_stack_top = saved_stack_top; }

    Value* saved_stack_top;
    Value* slot_base;
};

class PrimitiveFrame : public StackMarkFrame {
public:
    explicit PrimitiveFrame(Value p = nil) : primitive(p) {}
    PrimitiveFrame(Value p, Frame* head, FunctionFrame* head_function)
        : StackMarkFrame(head, head_function), primitive(p) {}
    Kind kind() const override { return PRIMITIVE; }

    Value primitive;
};

extern uint32_t frame_serial;

class FunctionFrame : public StackMarkFrame {
public:
    FunctionFrame() : serial((frame_serial + 1) & PAYLOAD_MASK) {
        frame_serial = serial;
        function_frame = this;
    }
    explicit FunctionFrame(Frame* head) : StackMarkFrame(head, this), serial((frame_serial + 1) & PAYLOAD_MASK) {
        frame_serial = serial;
    }
    ~FunctionFrame() {
        if (trail_mark) trail_top = trail_mark;
    }
    Kind kind() const override { return FUNCTION; }

    Value function = nil;
    FunctionFrame* static_link = nullptr;
    Value* trail_mark = nullptr;
    // Tells a live frame from a later one at the same address (lexical
    // closures keep it beside the frame's address).
    uint32_t serial;
};

class PrologFrame : public FunctionFrame {
public:
    PrologFrame() = default;
    Kind kind() const override { return PROLOG; }
};

// Binding of self; restored through set_current_object.
class ContextFrame : public Frame {
public:
    ContextFrame() : saved_self(self) {}
    ContextFrame(Frame* head, FunctionFrame* head_function) : Frame(head, head_function), saved_self(self) {}
    ~ContextFrame() { restore_current_object(saved_self); }
    Kind kind() const override { return CONTEXT; }

    Value saved_self;
};

class StreamFrame : public Frame {
protected:
    StreamFrame() = default;
};

// The three words of the current input channel, saved and restored.
class ReaderFrame : public StreamFrame {
public:
    ReaderFrame();
    ~ReaderFrame();
    Kind kind() const override { return READER; }

    uint32_t saved_input_state;
    Value saved_input_object;
    void* saved_input_function;
};

// The three words of the current output channel, saved and restored.
class OutputFrame : public StreamFrame {
public:
    OutputFrame();
    ~OutputFrame();
    Kind kind() const override { return OUTPUT; }

    uint32_t saved_output_target;
    Value saved_output_state;
    void* saved_output_function;
};

// The bottom of the chain: a function frame built at program entry (or by a
// test) before anything else runs; it also marks the base of the native
// stack for the collector.
class BottomFrame : public FunctionFrame {
public:
    BottomFrame();
    ~BottomFrame();

    // Points the frame's slots at the base of the lisp stack once the zones
    // exist.
    void rebase();

private:
    Frame* saved_head_;
    uint8_t* saved_stack_base_;
};

}  // namespace tolvar
