// Painting and showing through real messages: the recorder windows of
// RecorderTest, whose log also takes what the painting and the showing send
// (paint with the rect get-update-rect answers, draw-frame, edit-paint,
// after-paint, copy-offscreen with its rect, show-event, hide-event,
// title-update with the old title, destroy), and the screen read back with
// BitBlt from a system window's DC.
//
// The global paint-action, when not nil, is called with the window's name
// by each paint (inside the paint, self is the window); frame-answer is
// what frame-width answers (1 at start).
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/graphics/dib_surface.h"
#include "tests/support/ui/recorder_fixture.h"

namespace tolvar::test {

class PaintingTest : public RecorderTest {
protected:
    void SetUp() override;

    // A recorder opened and shown by its show operation.
    WindowObject* shown(const char* name, const char* parent, const std::string& properties = "",
                        const std::string& settings = "");
    // The root, the blotter and a system window "s" of 200 x 100 at (20, 10)
    // shown, with its first paint done and the log emptied.
    void open_shown_tree();
    // The log without what the activation of windows tells (expose,
    // deexpose and the focus hooks), which the frame window's activation
    // brings at any time when another program's window takes it; and
    // emptied. RecorderTest::events() has it all.
    std::string events();
    // InvalidateRect of the rect (in the system window's client area; the
    // whole when null), then the pump with the paint mask only.
    static void repaint(WindowObject* system, const RECT* rect = nullptr);
    static void pump_paints();
    // The client area of a system window as its DC holds it, copied into a
    // surface of its size with BitBlt.
    static void capture(WindowObject* system, DibSurface& into);
    // The language object of the window named name, and the message sent
    // to it (the selector and its arguments as source text).
    static Value named(const char* name);
    static Value send_to(const char* name, const std::string& message);
};

}  // namespace tolvar::test
