// Message sends: bind self to the receiver and apply what the selector
// names in the receiver's context.
#pragma once

#include <cstdint>

#include "core/eval.h"
#include "core/frames.h"

namespace tolvar {

// A throw out of a protected send, thrown again by the message pump.
struct DeferredThrow {
    Value tag = nil;
    Value value = nil;
};
extern DeferredThrow deferred_throw;

// Throws the deferred throw again when one is pending (after a message was
// dispatched).
void rethrow_deferred_throw();
// Inside a catch-all at the edge of a Windows callback: the exception
// being handled becomes the deferred throw (anything but a throw is
// reported first, then becomes a throw to the top level).
void defer_current_exception();

Value eval_send(Value word, uint32_t arguments, uint32_t mode, Value form);
// The send of a call from eval, (send object selector argument...): word
// is the send word, forms the rest of the form, head the chain's head.
[[gnu::regparm(3)]] Value send_forms(Value word, Value forms, Frame* head);

}  // namespace tolvar
