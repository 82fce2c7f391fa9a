// Sends from native code: the protected send of window procedures defers
// a throw to the message pump, which throws it again after the dispatch.
#include <windows.h>

#include "core/current_object.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/object_records.h"
#include "core/send.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "library/slots.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"
#include "ui/events/event_pump.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

Value receiver = nil;
Value selector = nil;
Value answered = nil;

// A window procedure that sends a message to a language object on a click.
LRESULT CALLBACK sending_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    try {
        if (message == WM_USER + 10) {
            answered = send_to_object_protected(receiver, selector, make_fixnum(static_cast<int32_t>(wparam)));
            return 0;
        }
        return DefWindowProcA(w, message, wparam, lparam);
    } catch (...) {
        return 0;
    }
}

HWND make_window() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = sending_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ProtectedSendTest";
    RegisterClassA(&wc);
    return CreateWindowA("ProtectedSendTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

Value throws_when_asked(Value n) {
    if (n == make_fixnum(1)) throw_to_tag(sym("out"), make_fixnum(99));
    return make_fixnum(5);
}

}  // namespace

class ProtectedSend : public BootedTest {};

TEST_F(ProtectedSend, AThrowIsDeferredAndThrownAgainByThePump) {
    Value klass = make_language_class("sender", nullptr, nil);
    register_method1(klass, "poke", throws_when_asked);
    receiver = instantiate_class(klass);
    // Native globals are no roots of the collector: a symbol holds it.
    set_symbol_global_value(sym("test-receiver"), receiver);
    selector = sym("poke");
    HWND w = make_window();
    Value saved_self = self;

    // A normal answer comes back through the window procedure.
    SendMessageA(w, WM_USER + 10, 0, 0);
    EXPECT_EQ(answered, make_fixnum(5));

    // A throw leaves the window procedure normally with no value; the pump
    // throws it again once the message is dispatched.
    PostMessageA(w, WM_USER + 10, 1, 0);
    Value caught = nil;
    {
        CatchFrame frame;
        frame.tag = sym("out");
        frame.link();
        try {
            process_all_events();
        } catch (const thrower& t) {
            caught = t.value;
        }
    }
    EXPECT_EQ(caught, make_fixnum(99));
    EXPECT_EQ(answered, no_value);
    EXPECT_EQ(self, saved_self);
    EXPECT_EQ(deferred_throw.tag, nil);

    // Two deferred before the pump looks: only the later is thrown again.
    deferred_throw = {sym("first"), nil};
    PostMessageA(w, WM_USER + 10, 1, 0);
    expect_error(ERR_NO_CATCH, sym("out"), [] { process_all_events(); });
    DestroyWindow(w);
}

TEST_F(ProtectedSend, AClassTableStopsAtWhatItsSizeHolds) {
    Value klass = make_language_class("big-table", nullptr, nil);
    expect_error(ERR_TYPE, [&] { grow_class_table(klass, 20000); });
    grow_class_table(klass, 16370);  // 16,395 entries would not fit: capped
    EXPECT_EQ(class_record(klass)->table_size, (0xFFFF - 2) / 4);
}
