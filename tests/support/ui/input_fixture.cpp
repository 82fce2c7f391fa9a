#include "tests/support/ui/input_fixture.h"

#include <string>

#include "tests/support/forms.h"

namespace tolvar::test {

static const char* const input_globals[] = {
    "(define modal-answer nil)",
    "(define line-amount 1)",
    "(define page-amount 10)",
};

// CLASS for the recorder class.
static const char* const input_recorder[] = {
    "(CLASS (define (mouse-down-system _x _y) (note 'mouse-down-system (get-name) _x _y))"
    " (define (right-mouse-down _x _y) (note 'right-mouse-down (get-name) _x _y))"
    " (define (mouse-up-system _x _y) (note 'mouse-up-system (get-name) _x _y))"
    " (define (out-of-modal _x _y) (note 'out-of-modal (get-name) _x _y) modal-answer)"
    " (define (key-down _c) (note 'key-down (get-name) _c))"
    " (define (select _v) (note 'select (get-name) _v))"
    " (define (scroll _dx _dy) (note 'scroll (get-name) _dx _dy))"
    " (define (end-scroll) (note 'end-scroll (get-name)))"
    " (define (line-width) line-amount) (define (line-height) line-amount)"
    " (define (page-width) page-amount) (define (page-height) page-amount)"
    " (define (scroll-window _dx _dy _f) (note 'scroll-window (get-name) _dx _dy _f)))",
};

void InputTest::define_input_methods(const std::string& klass) {
    for (const char* form : input_recorder) {
        std::string text = form;
        text.replace(text.find("CLASS"), 5, klass);
        eval_text(text.c_str());
    }
}

void InputTest::SetUp() {
    RecorderTest::SetUp();
    for (const char* form : input_globals) eval_text(form);
    define_input_methods("rec");
    hold_keys({});
    SetCursorPos(1000, 700);
}

void InputTest::TearDown() {
    hold_keys({});
    RecorderTest::TearDown();
}

void InputTest::open_tree_and_view() {
    open_tree();
    v = open("v", "s", ":position '(20 . 10) :size '(60 . 80)");
    show(v);
    sys->active = v->active = 1;
    pump();
    events();
}

void InputTest::hold_keys(std::initializer_list<int> virtual_keys) {
    BYTE state[256] = {};
    for (int k : virtual_keys) state[k] = 0x80;
    SetKeyboardState(state);
}

POINT InputTest::point_in(const WindowObject* from, const WindowObject* to, POINT p) {
    MapWindowPoints(from->hwnd, to->hwnd, &p, 1);
    return p;
}

}  // namespace tolvar::test
