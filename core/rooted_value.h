// A value kept on the lisp stack for the life of a scope. The collector
// recognises a value on the native stack only by its whole tagged word, and
// an optimised native local may live on as the offset of its cell alone; the
// lisp stack holds whole words. Keep in one of these any value made in a
// native routine and still needed after the next allocation.
#pragma once

#include "core/native_stack.h"

namespace tolvar {

class RootedValue {
public:
    explicit RootedValue(Value v) : slot_(lisp_stack_top) { push_checked(v); }
    ~RootedValue() { lisp_stack_top = slot_; }
    RootedValue(const RootedValue&) = delete;
    RootedValue& operator=(const RootedValue&) = delete;

    RootedValue& operator=(Value v) {
        *slot_ = v;
        return *this;
    }
    operator Value() const { return *slot_; }

private:
    Value* slot_;
};

// The lisp stack's height when the scope begins, given back as it ends on
// every way out: what the scope pushes lives as long as the scope.
class KeepStackTop {
public:
    KeepStackTop() : top_(lisp_stack_top) {}
    ~KeepStackTop() { lisp_stack_top = top_; }
    KeepStackTop(const KeepStackTop&) = delete;
    KeepStackTop& operator=(const KeepStackTop&) = delete;

private:
    Value* top_;
};

}  // namespace tolvar
