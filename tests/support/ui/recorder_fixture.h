// Windows opened through the language, as an image opens them: a recorder
// class of obj-window whose creation slots the test sets and whose methods
// log the messages the run-time sends, with the image's symbolic
// conversions (identities) and resolve-string. The frame window and its
// MDI client are those of WindowTreeTest, shown.
//
// The log, (events), lists (selector name arguments...) oldest first for
// expose, deexpose, activate-focus, deactivate-focus, size-update,
// position-update, default-mouse-down, enter-mouse, exit-mouse, drag,
// mouse-reposition, activate-cursor, mouse-move-system, mouse-drag-system,
// ready-mouse-drag?, get-draggable? (these two answer the globals
// ready-drag and draggable) and, through (record-activation w), activate
// and deactivate. grow-rect-limits answers the global grow-limits (nil),
// unlogged: every move of a system window asks it.
#pragma once

#include <string>

#include "tests/support/ui/window_tree_fixture.h"

namespace tolvar::test {

class RecorderTest : public WindowTreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a recorder named name under the window named parent (nil for
    // none) with the properties of its constructor list (a property list
    // such as ":size '(50 . 80)", for the creation slots) and the settings
    // (forms evaluated in the instance, for the slots read as values:
    // transparent?, closed-zone?), and answers its window.
    WindowObject* open(const char* name, const char* parent, const std::string& properties = "",
                       const std::string& settings = "", const std::string& klass = "rec");
    // A class like rec (the recorder's slots and logging methods) of
    // another parent, such as a control's class; without logs_geometry,
    // size-update and position-update are the parent's own, unlogged.
    static void define_recorder_class(const std::string& name, const std::string& parent, bool logs_geometry = true);
    // The root, the blotter of 600 x 400 at (0, 0) and a system window "s" of 200 x 100
    // (the recorder's default size) at (20, 10), made visible.
    void open_tree();
    // The native window shown and the window marked visible, as showing
    // will.
    static void show(WindowObject* w);
    // The log as printed text, and emptied.
    std::string events();
    // Posts the message and runs the pump until it is taken.
    static void post_and_pump(HWND hwnd, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
    static void pump();

    WindowObject* sys = nullptr;
};

}  // namespace tolvar::test
