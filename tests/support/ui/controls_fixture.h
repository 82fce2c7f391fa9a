// The controls opened through the language as an image opens them: for
// each control class a recorder class of that parent (rec-button,
// rec-caption, rec-checkbox, rec-choice, rec-picture: the recorder's slots
// and logs, recorder_fixture.h) with the control's own slots, that logs
// title-update, destroy and select, answers frame-width with frame-answer
// (painting_fixture.h), and forwards the -system mouse messages to the
// plain ones, as images do. A caption answers get-alignment with the
// global alignment (0 at start).
//
// The system window "s" is 200 x 100 at (20, 10), shown, active, painted
// and read back into empty; the log emptied; the cursor stays far from it
// and the mouse buttons up unless a test says.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "graphics/fonts.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/ui/painting_fixture.h"

namespace tolvar::test {

// A line of text as GDI draws it in the font: at the baseline point,
// clipped to the rect, transparent.
void draw_text_line(DibSurface& s, const FontRecord& font, const char* text, int x, int baseline, RECT clip,
                    COLORREF colour);
struct LineMetrics {
    int height, ascent, width;
};
LineMetrics line_metrics(const FontRecord& font, const char* text);
// A system colour as a pixel (0x00RRGGBB).
uint32_t system_pixel(int index);

class ControlsTest : public PaintingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A control of the kind ("button", "caption", "checkbox", "choice",
    // "picture") opened under the window named parent and shown.
    WindowObject* control(const char* kind, const char* name, const char* parent,
                          const std::string& properties = "", const std::string& settings = "");
    // A press or a release at (x, y) of the window, posted to its native
    // window and pumped, with the left button held or let go.
    void press(WindowObject* w, int x, int y);
    void release(WindowObject* w, int x, int y);
    // The log's entries of the kinds (names separated by spaces) alone,
    // and the log emptied.
    std::string logged(const std::string& kinds);
    std::string selects() { return logged("select"); }
    // The forms evaluated inside the language object of the window named
    // name (slots set with set!).
    static void set_in(const char* name, const std::string& forms);
    // The screen position of a point of the window.
    static POINT on_screen(const WindowObject* w, POINT p);

    // The system window's client area as it was before any control.
    DibSurface empty{200, 100};
};

// A thread that runs a function while the test's own thread is busy (in a
// loop that does not pump), joined at the end of its scope.
class SideThread {
public:
    explicit SideThread(std::function<void()> work);
    ~SideThread();
    SideThread(const SideThread&) = delete;
    SideThread& operator=(const SideThread&) = delete;

private:
    static DWORD WINAPI run(void* self);
    std::function<void()> work_;
    HANDLE thread_;
};

// Waits, polling every few milliseconds for at most ten seconds, until the
// condition holds; false when it never did.
bool wait_until(const std::function<bool()>& condition);

// A hidden window of the test's thread whose messages run a function:
// what another thread sends it runs inside a peek of the test's thread.
class MessageRunner {
public:
    MessageRunner();
    ~MessageRunner();
    MessageRunner(const MessageRunner&) = delete;
    MessageRunner& operator=(const MessageRunner&) = delete;
    // From any thread: the function run on the test's thread, when it
    // next peeks at its messages; answers when it has run.
    void run_there(std::function<void()> f);
    HWND hwnd() const { return hwnd_; }

private:
    static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_;
};

}  // namespace tolvar::test
