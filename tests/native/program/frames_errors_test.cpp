// The frame chain restoring its state, catch and throw, unwind-protect, and
// the error report with and without an Error-Handler.
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/current_object.h"
#include "core/eval.h"
#include "core/event_poll.h"
#include "core/frames.h"
#include "core/registration.h"
#include "core/strings.h"
#include "library/classes.h"
#include "library/slots.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

class FramesErrors : public BootedTest {};

static uint32_t read_nothing(uint32_t) { return END_OF_INPUT; }
static int32_t write_nothing(uint8_t, uint32_t) { return 0; }

TEST_F(FramesErrors, EveryFrameRestoresItsStateOnAThrow) {
    Value* top = lisp_stack_top;
    Frame* head = frame_chain_head;
    Value saved_self = self;
    InputFunction in = input_function;
    OutputFunction out = output_function;
    Value* trail = trail_top;
    try {
        StackMarkFrame mark;
        mark.link();
        push_value(nil);
        push_value(nil);
        ContextFrame context;
        context.link();
        set_current_object(obj_root_class);
        ReaderFrame reader;
        input_function = read_nothing;
        reader.link();
        OutputFrame output;
        output_function = write_nothing;
        output.link();
        PrologFrame clause;
        clause.trail_mark = trail_top;
        clause.link();
        --trail_top;
        throw thrower{nil, nil};
    } catch (const thrower&) {
    }
    EXPECT_EQ(lisp_stack_top, top);
    EXPECT_EQ(frame_chain_head, head);
    EXPECT_EQ(self, saved_self);
    EXPECT_EQ(input_function, in);
    EXPECT_EQ(output_function, out);
    EXPECT_EQ(trail_top, trail);
}

TEST_F(FramesErrors, FunctionFramesOwnTheirFunctionFrame) {
    FunctionFrame f;
    EXPECT_EQ(f.function_frame, &f);
    f.link();
    CatchFrame c;
    EXPECT_EQ(c.function_frame, &f);
    EXPECT_EQ(c.prev, &f);
    FunctionFrame g;
    EXPECT_EQ(g.trail_mark, nullptr);
}

static Value eval_list(std::initializer_list<Value> elements) { return eval(list(elements)); }

TEST_F(FramesErrors, CatchAndThrow) {
    Value a = quoted(sym("a")), b = quoted(sym("b"));
    EXPECT_EQ(eval_list({sym("catch"), a, list({sym("throw"), a, num(5)})}), num(5));
    // The inner catch lets the throw pass; the outer one ends its whole body.
    Value inner = list({sym("catch"), b, list({sym("throw"), a, num(5)})});
    EXPECT_EQ(eval_list({sym("catch"), a, inner, num(7)}), num(5));
    // Two nested catches of one tag: the inner one catches.
    Value nested = list({sym("catch"), a, list({sym("catch"), a, list({sym("throw"), a, num(1)})}), num(2)});
    EXPECT_EQ(eval(nested), num(2));
    expect_error(ERR_NO_CATCH, sym("nobody"), [&] { eval_list({sym("throw"), quoted(sym("nobody")), num(1)}); });
    EXPECT_EQ(eval_list({sym("catched?"), a}), nil);
}

TEST_F(FramesErrors, CatchRestoresTheEventsOffDepth) {
    Value a = quoted(sym("a"));
    int32_t depth = events_off_depth;
    register_subr1("deepen-and-throw", [](Value tag) -> Value {
        events_off_depth += 5;
        throw_to_tag(tag, num(9));
    });
    EXPECT_EQ(eval_list({sym("catch"), a, list({sym("deepen-and-throw"), a})}), num(9));
    EXPECT_EQ(events_off_depth, depth);
}

static std::vector<std::string> effects;

static Value note(Value v) {
    effects.push_back(string_chars(v));
    return v;
}

TEST_F(FramesErrors, UnwindProtectRunsItsCleanupOnEveryExit) {
    register_subr1("note", note);
    effects.clear();
    Value a = quoted(sym("a"));
    auto noted = [](const char* text) { return list({sym("note"), make_string_from_c(text)}); };
    EXPECT_EQ(eval_list({sym("unwind-protect"), num(3), num(4)}), num(3));
    Value protect = list({sym("unwind-protect"), list({sym("throw"), a, num(1)}), noted("cleanup")});
    EXPECT_EQ(eval_list({sym("catch"), a, protect}), num(1));
    EXPECT_EQ(effects, std::vector<std::string>{"cleanup"});

    // Cleanups run innermost first; a throw from a cleanup while another
    // throw passes is dropped and the first one goes on.
    effects.clear();
    Value b = quoted(sym("b"));
    Value innermost = list({sym("unwind-protect"), list({sym("throw"), a, num(1)}), noted("inner"),
                            list({sym("throw"), b, num(2)}), noted("not reached")});
    Value outer = list({sym("unwind-protect"), innermost, noted("outer")});
    EXPECT_EQ(eval_list({sym("catch"), b, list({sym("catch"), a, outer})}), num(1));
    EXPECT_EQ(effects, (std::vector<std::string>{"inner", "outer"}));

    // On a normal exit a throw from the cleanup leaves to its catcher.
    Value leaving = list({sym("unwind-protect"), num(3), list({sym("throw"), b, num(8)})});
    EXPECT_EQ(eval_list({sym("catch"), b, leaving}), num(8));
}

TEST_F(FramesErrors, FluidLetRestoresOnAnError) {
    Value foo = sym("foo");
    set_symbol_global_value(foo, num(1));
    Value form = list({sym("fluid-let"), list({list({foo, num(2)})}), list({sym("error-subr"), num(0)})});
    expect_error(ERR_USER, num(0), [&] { eval(form); });
    EXPECT_EQ(symbol_global_value(foo), num(1));
    // A failing init restores the bindings made before it.
    Value bar = sym("bar");
    set_symbol_global_value(bar, num(10));
    Value failing = list({sym("fluid-let"), list({list({bar, num(20)}), list({foo, list({sym("error-subr"), num(0)})})}),
                          num(0)});
    expect_error(ERR_USER, [&] { eval(failing); });
    EXPECT_EQ(symbol_global_value(bar), num(10));
}

TEST_F(FramesErrors, ReportWithoutAHandlerShowsTheInternalErrorAlert) {
    AlertRecorder alerts(1);
    expect_error(ERR_TYPE, [] { raise_error(ERR_TYPE, make_string_from_c("culprit")); });
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].id, 5500);
    EXPECT_EQ(alerts.alerts()[0].params[0].rfind("Error: 2, culprit, ", 0), 0u) << alerts.alerts()[0].params[0];
    EXPECT_EQ(alerts.alerts()[0].params[0].substr(alerts.alerts()[0].params[0].size() - 8), ", (), ()");
    EXPECT_EQ(std::string(error_report), alerts.alerts()[0].params[0]);
    // A culprit of tag 0 is reported as nil.
    expect_error(ERR_TYPE, nil, [] { raise_error(ERR_TYPE, make_value(T_ADDRESS, 5)); });
}

TEST_F(FramesErrors, DetailsShowsTheMessageAndTheLanguageSelectsTheAlert) {
    AlertRecorder alerts(3);
    expect_error(ERR_TYPE, [] { raise_error(ERR_TYPE, nil); });
    ASSERT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(alerts.alerts()[1].id, 6100);
    EXPECT_EQ(alerts.alerts()[1].params[0], std::string(error_report));
}

struct TrapCall {
    std::vector<Value> arguments;
};
static TrapCall trap;

static Value record_trap(Value a, Value b, Value c, Value d, Value e, Value f) {
    trap.arguments = {a, b, c, d, e, f};
    return no_value;
}

TEST_F(FramesErrors, ReportGoesToTheErrorHandler) {
    AlertRecorder alerts(1);
    Value handler_class = make_language_class("test-error-handler", nullptr, nil);
    register_method6(handler_class, "error-trap", record_trap);
    Value handler = instantiate_class(handler_class);
    set_symbol_global_value(find_symbol("Error-Handler"), handler);
    expect_error(ERR_UNBOUND, [] { eval(sym("never-bound")); });
    ASSERT_EQ(trap.arguments.size(), 6u);
    EXPECT_EQ(trap.arguments[0], make_fixnum(1010));
    EXPECT_EQ(trap.arguments[1], make_fixnum(6));
    EXPECT_EQ(trap.arguments[2], sym("never-bound"));
    EXPECT_EQ(trap.arguments[3], no_current_object);
    EXPECT_EQ(trap.arguments[4], nil);
    EXPECT_EQ(trap.arguments[5], nil);
    EXPECT_TRUE(alerts.alerts().empty());

    expect_error(0, [] { raise_error_message("bad type in protect fonction"); });
    ASSERT_EQ(trap.arguments.size(), 6u);
    EXPECT_EQ(trap.arguments[0], nil);
    EXPECT_EQ(trap.arguments[1], make_fixnum(0));
    EXPECT_STREQ(string_chars(trap.arguments[2]), "bad type in protect fonction");
    EXPECT_EQ(std::string(error_report), "Error: bad type in protect fonction");
}

TEST_F(FramesErrors, AnErrorWithNoCatchOfTheTopLevelQuits) {
    AlertRecorder alerts(1);
    EXPECT_THROW(raise_error(ERR_TYPE, nil), ProcessExit);
}
