// Ends the common dialogs a test opens: while alive, a timer of the
// thread's message loop cancels every dialog window of the thread (class
// "#32770") it finds, as a user's Cancel button would.
#pragma once

#include <windows.h>

namespace tolvar::test {

class DialogCanceller {
public:
    DialogCanceller();
    ~DialogCanceller();
    DialogCanceller(const DialogCanceller&) = delete;
    DialogCanceller& operator=(const DialogCanceller&) = delete;
    // The dialogs cancelled so far.
    int cancelled() const;

private:
    UINT_PTR timer_;
};

}  // namespace tolvar::test
