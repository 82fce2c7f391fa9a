// The recorder (recorder_fixture.h) hearing what input becomes: presses,
// releases, keys, control commands, scroll bars, the wheel and the modal
// rule are logged as (selector name arguments...). The answers come from
// globals: out-of-modal answers modal-answer, line-width and line-height
// answer line-amount, page-width and page-height page-amount.
//
// The thread's key state is set with SetKeyboardState, as a real press or
// chord would leave it; the cursor stays far from every test's windows
// unless a test moves it.
#pragma once

#include <initializer_list>

#include "tests/support/ui/recorder_fixture.h"

namespace tolvar::test {

class InputTest : public RecorderTest {
public:
    // These keys held, every other up.
    static void hold_keys(std::initializer_list<int> virtual_keys);

protected:
    void SetUp() override;
    void TearDown() override;

    // The tree of open_tree with a view "v" of 60 x 80 at (20, 10) in the
    // system window, shown, both active; the log emptied.
    void open_tree_and_view();
    // The point of one window in another's client coordinates.
    static POINT point_in(const WindowObject* from, const WindowObject* to, POINT p);
    static LPARAM at(int x, int y) { return MAKELPARAM(x, y); }
    // The methods that log input, on another recorder class.
    static void define_input_methods(const std::string& klass);

    WindowObject* v = nullptr;
};

}  // namespace tolvar::test
