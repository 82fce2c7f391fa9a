// Tables opened through the language and driven by real messages: a table
// class trec of obj-table with the recorder's window slots and the table's
// creation slots, whose -system mouse messages are forwarded to the
// obj-window methods as an image forwards them, and which logs into the
// recorder's log (events) what the table sends: select-all, select-row,
// select-column, select, scroll-window (which then scrolls as asked),
// adjust-scroll and show-cell-selection (which then shows the mark with
// obj-table's own method).
//
// The global cell-painter, when not nil, is called by paint-cell with the
// value, column and row in place of the default cell. The slots
// handles-keys? (t) and draggable-cells? (nil) are set in the instance.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/ui/input_fixture.h"
#include "tests/support/ui/painting_fixture.h"
#include "ui/controls/table_object.h"

namespace tolvar::test {

class TableTest : public PaintingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A table named name opened in the window named parent with the
    // properties of its constructor list (the recorder's, such as
    // ":position '(10 . 20) :size '(100 . 200)", and the table's, such as
    // ":content '(a b c)"), shown, its first paint done, the log emptied.
    TableObject* open_table(const char* name, const char* parent, const std::string& properties);
    // The message sent to the table named name.
    static Value tell_table(const char* name, const std::string& message);
    // These keys held, every other up.
    static void hold_keys(std::initializer_list<int> virtual_keys) { InputTest::hold_keys(virtual_keys); }
    // Press, drag to and release at points of the table's client area,
    // each posted to its native window and pumped.
    static void press(TableObject* t, int x, int y);
    static void drag(TableObject* t, int x, int y);
    static void release(TableObject* t, int x, int y);
    static void click(TableObject* t, int x, int y);
    // A character typed to the focus window.
    static void type(TableObject* t, char c);
};

}  // namespace tolvar::test
