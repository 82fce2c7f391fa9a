// Message sends: bind self to the receiver and apply what the selector
// names in the receiver's context.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/eval.h"
#include "core/frames.h"
#include "core/rooted_value.h"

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

// The entry of every window, dialog and timer procedure: nothing but a
// return leaves toward Windows. An exception out of the body is deferred
// as above and the procedure answers the fallback.
template <typename R, typename F>
R callback_entry(R fallback, F&& body) {
    try {
        return body();
    } catch (...) {
        defer_current_exception();
    }
    return fallback;
}

// While a Windows call runs the window procedures it sends messages to
// (SetFocus, ShowWindow, MoveWindow, SendMessageA), the deferred throw is
// kept aside; what they defer is thrown when the call returns, so that it
// leaves the primitive that made the call, not some later dispatch. When
// they defer nothing, the throw kept aside is put back for the pump.
class ThrowsOfACall {
public:
    ThrowsOfACall();
    ~ThrowsOfACall();
    ThrowsOfACall(const ThrowsOfACall&) = delete;
    ThrowsOfACall& operator=(const ThrowsOfACall&) = delete;
    void throw_what_was_deferred();

private:
    RootedValue tag_, value_;
};

template <typename F>
auto windows_call(F&& call) -> decltype(call()) {
    ThrowsOfACall throws;
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        throws.throw_what_was_deferred();
    } else {
        auto answer = call();
        throws.throw_what_was_deferred();
        return answer;
    }
}

Value eval_send(Value word, uint32_t arguments, uint32_t mode, Value form);
// The send of a call from eval, (send object selector argument...): word
// is the send word, forms the rest of the form, head the chain's head.
[[gnu::regparm(3)]] Value send_forms(Value word, Value forms, Frame* head);

}  // namespace tolvar
