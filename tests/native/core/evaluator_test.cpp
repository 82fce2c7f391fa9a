// The evaluator natively: headers and addresses the compiler writes, the
// argument gathering of calls, the poll and the stack limits.
#include <vector>

#include "core/eval.h"
#include "core/event_poll.h"
#include "core/frames.h"
#include "core/function_header.h"
#include "core/registration.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

static Value test_list(Value* rest) { return vector_to_list(rest); }

class Evaluator : public BootedTest {
protected:
    void SetUp() override {
        BootedTest::SetUp();
        register_subr_rest0("list", test_list);
    }
};

static uint32_t header_of(Value function) { return payload_of(cell_of(function)->word0); }
static uint32_t address_of(Value variable) { return payload_of(cell_of(variable)->word0); }

TEST_F(Evaluator, LambdaHeadersAndAddresses) {
    // (lambda (_a . _r) _z): one required, a rest, one local at slot 2.
    Value a = var("a"), r = var("r"), z = var("z");
    Value f = eval(list({sym("lambda"), cons(a, r), z}));
    ASSERT_EQ(tag_of(f), uint32_t(T_FUNCTION));
    uint32_t h = header_of(f);
    EXPECT_EQ(header_required(h), 1u);
    EXPECT_TRUE(header_rest(h));
    EXPECT_EQ(header_locals(h), 1u);
    EXPECT_FALSE(header_closure(h));
    EXPECT_EQ(address_of(z), 2u);

    // (lambda (_x) (lambda () _x)): the inner one closes over (1, 0).
    Value x = var("x"), inner_x = var("x");
    Value inner = list({sym("lambda"), nil, inner_x});
    Value outer = eval(list({sym("lambda"), list({x}), inner}));
    Value compiled_inner = car(function_body(outer));
    ASSERT_EQ(tag_of(compiled_inner), uint32_t(T_FUNCTION));
    EXPECT_TRUE(header_closure(header_of(compiled_inner)));
    EXPECT_FALSE(header_closure(header_of(outer)));
    EXPECT_EQ(address_of(inner_x), make_lexical_address(1, 0));

    // A reference two levels out flags both inner functions.
    Value deep_x = var("x");
    Value innermost = list({sym("lambda"), nil, deep_x});
    Value middle = list({sym("lambda"), list({var("y")}), innermost});
    Value top = eval(list({sym("lambda"), list({var("x")}), middle}));
    Value m = car(function_body(top));
    EXPECT_TRUE(header_closure(header_of(m)));
    EXPECT_TRUE(header_closure(header_of(car(function_body(m)))));
    EXPECT_EQ(address_of(deep_x), make_lexical_address(2, 0));
}

TEST_F(Evaluator, ClosuresSeeTheirCallAndGammasCopy) {
    // ((lambda (_x) ((lambda () _x))) 5)
    Value x = var("x");
    Value call = list({list({sym("lambda"), list({x}), list({list({sym("lambda"), nil, var("x")})})}), num(5)});
    EXPECT_EQ(eval(call), num(5));
    // ((lambda (_x) (gamma (_y) (_x) (list _x _y))) 1) applied to 2.
    Value g = list({sym("gamma"), list({var("y")}), list({var("x")}), list({sym("list"), var("x"), var("y")})});
    Value maker = list({list({sym("lambda"), list({var("x")}), g}), num(1)});
    Value closure = eval(maker);
    ASSERT_EQ(tag_of(closure), uint32_t(T_CLOSED));
    Value result = apply_value(closure, num(2));
    EXPECT_EQ(car(result), num(1));
    // The same gamma at top level captures nothing defined: error 2.
    Value top_gamma = list({sym("gamma"), list({var("y")}), list({var("x")}), var("y")});
    expect_error(ERR_TYPE, [&] { eval(top_gamma); });
    // (gamma () ((_n 5)) _n) is accepted at top level.
    Value with_init = list({sym("gamma"), nil, list({list({var("n"), num(5)})}), var("n")});
    EXPECT_EQ(apply_value(eval(with_init)), num(5));
}

TEST_F(Evaluator, ForbiddenHeaderSizesAreRefused) {
    Value params = nil;
    for (int i = 0; i < 64; ++i) params = cons(var(("p" + std::to_string(i)).c_str()), params);
    expect_error(ERR_TYPE, [&] { eval(list({sym("lambda"), params, nil})); });
    Value body = nil;
    for (int i = 0; i < 512; ++i) body = cons(var(("l" + std::to_string(i)).c_str()), body);
    expect_error(ERR_TYPE, [&] { eval(cons(sym("lambda"), cons(nil, body))); });
}

static std::vector<Value> received;
static Value two(Value a, Value b) {
    received = {a, b};
    return nil;
}
static Value one_and_rest(Value a, Value* rest) {
    received = {a};
    for (; *rest != end_marker; ++rest) received.push_back(*rest);
    return nil;
}
static int evaluated = 0;
static Value count_evaluation() {
    ++evaluated;
    return num(evaluated);
}

TEST_F(Evaluator, PrimitiveArgumentsAreGatheredAsTheDescriptorSays) {
    register_subr2("two-args", two);
    register_subr_rest1("one-and-rest", one_and_rest);
    register_subr0("count-evaluation", count_evaluation);
    Value counted = list({sym("count-evaluation")});
    evaluated = 0;
    eval(list({sym("two-args"), num(1)}));
    EXPECT_EQ(received, (std::vector<Value>{num(1), nil}));
    eval(list({sym("two-args"), num(1), num(2), counted}));
    EXPECT_EQ(evaluated, 0);  // the third form is never evaluated
    eval(list({sym("one-and-rest")}));
    EXPECT_EQ(received, std::vector<Value>{nil});
    eval(list({sym("one-and-rest"), num(1), num(2), num(3)}));
    EXPECT_EQ(received, (std::vector<Value>{num(1), num(2), num(3)}));
    apply_value(sym("one-and-rest"), num(4), num(5));
    EXPECT_EQ(received, (std::vector<Value>{num(4), num(5)}));
    apply_value_list(sym("one-and-rest"), list({num(6)}));
    EXPECT_EQ(received, std::vector<Value>{num(6)});
}

static Value reversed_rest(Value* rest) {
    received.clear();
    for (; *rest != end_marker; ++rest) received.push_back(*rest);
    return nil;
}

TEST_F(Evaluator, ReverseOrderRestArguments) {
    register_primitive("reversed", reinterpret_cast<NativeFunction>(reversed_rest), DESC_VARIADIC | DESC_REVERSE,
                       T_PRIMITIVE);
    register_subr0("count-evaluation", count_evaluation);
    evaluated = 0;
    Value c = list({sym("count-evaluation")});
    eval(list({sym("reversed"), c, c, c}));
    // c, b, a are evaluated last first, and the vector holds them so.
    EXPECT_EQ(received, (std::vector<Value>{num(1), num(2), num(3)}));
}

TEST_F(Evaluator, InterpretedArgumentsAndRest) {
    Value f = eval(list({sym("lambda"), cons(var("a"), var("r")), list({sym("list"), var("a"), var("r")})}));
    register_subr0("count-evaluation", count_evaluation);
    Value r = apply_value(f, num(1), num(2), num(3));
    EXPECT_EQ(car(r), num(1));
    EXPECT_EQ(car(car(cdr(r))), num(2));
    // Without a rest parameter extra forms are not evaluated.
    Value g = eval(list({sym("lambda"), list({var("a")}), var("a")}));
    evaluated = 0;
    EXPECT_EQ(eval(list({g, num(7), list({sym("count-evaluation")})})), num(7));
    EXPECT_EQ(evaluated, 0);
    // An empty body answers no value; a missing parameter is nil.
    EXPECT_EQ(apply_value(eval(list({sym("lambda"), list({var("a")})}))), no_value);
    EXPECT_EQ(apply_value(g), nil);
}

TEST_F(Evaluator, UnboundAndNotAFunction) {
    expect_error(ERR_UNBOUND, sym("nowhere"), [&] { eval(list({sym("nowhere"), num(1)})); });
    expect_error(ERR_NOT_A_FUNCTION, num(5), [&] { eval(list({num(5), num(1)})); });
    expect_error(ERR_NOT_A_FUNCTION, sym("nowhere"), [&] { apply_value(sym("nowhere")); });
}

static uint32_t fake_ms = 1000;
static int pumps = 0;

TEST_F(Evaluator, ThePollRunsAtMostOncePer100Ms) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, [] { return fake_ms; });
    register_subr0("pump-count", [] {
        return num(pumps);
    });
    last_poll_tick = fake_ms;
    // A loop whose body advances the clock by 30 ms a turn.
    register_subr0("tick", [] {
        fake_ms += 30;
        return nil;
    });
    uint32_t before = last_poll_tick;
    eval(list({sym("repeat"), num(3), list({sym("tick")})}));  // repeat does not poll
    EXPECT_EQ(last_poll_tick, before);
    eval(list({sym("until"), t_object, list({sym("tick")})}));  // 90 ms since: no poll
    EXPECT_EQ(last_poll_tick, before);
    eval(list({sym("until"), t_object, list({sym("tick")})}));  // 120 ms since: polls
    EXPECT_EQ(last_poll_tick, fake_ms - 30);
    before = last_poll_tick;
    fake_ms = before + 100;  // exactly 100 ms later: no poll
    eval(list({sym("until"), t_object}));
    EXPECT_EQ(last_poll_tick, before);
    fake_ms = before + 101;
    {
        EventsOff off;
        eval(list({sym("until"), t_object}));
        EXPECT_EQ(last_poll_tick, before);
    }
    eval(list({sym("until"), t_object}));
    EXPECT_EQ(last_poll_tick, before + 101);
    // Wrap-safe: a reading past the wrap still polls.
    last_poll_tick = 0xFFFFFFF0u;
    fake_ms = 0x00000080u;
    eval(list({sym("until"), t_object}));
    EXPECT_EQ(last_poll_tick, 0x80u);
}

TEST_F(Evaluator, RunawayRecursionIsAnErrorAndTheProgramGoesOn) {
    // (set! deep (lambda (_n) (deep (+ _n 1)))) without arithmetic: the
    // argument is the list grown by cons at each level.
    Value n = var("n");
    Value body = list({sym("deep"), list({sym("cons"), num(1), n})});
    Value deep = sym("deep");
    set_symbol_global_value(deep, eval(list({sym("lambda"), list({var("n")}), body})));
    register_subr2("cons", [](Value a, Value b) { return cons(a, b); });
    Value* top = lisp_stack_top;
    expect_error(ERR_MEMORY, [&] { apply_value(deep, nil); });
    EXPECT_EQ(lisp_stack_top, top);
    EXPECT_EQ(apply_value(eval(list({sym("lambda"), nil, num(3)}))), num(3));
}
