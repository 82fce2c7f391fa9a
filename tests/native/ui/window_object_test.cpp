// The window object: its defaults, its table's plain operations, its
// transfer mode, its mark through the tree and its release.
#include <optional>
#include <vector>

#include "core/collector.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/symbols.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "tests/support/forms.h"
#include "tests/support/freed_storage.h"
#include "tests/support/ui/window_tree_fixture.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// A collection that takes the roots alone, without the conservative scan
// of the native stack, where any stale word that looks like a cell keeps
// what it points to.
void collect_from_roots() {
    uint8_t* base = c_stack_base;
    c_stack_base = nullptr;
    collect_garbage(0);
    c_stack_base = base;
}

class WindowObjects : public WindowTreeTest {
protected:
    void SetUp() override {
        WindowTreeTest::SetUp();
        freed_.emplace();
    }
    void TearDown() override {
        freed_.reset();
        WindowTreeTest::TearDown();
    }
    bool was_freed(const void* p) const { return freed_->has(p); }
    std::optional<FreedStorage> freed_;
};

}  // namespace

TEST_F(WindowObjects, AFreshWindowObject) {
    WindowObject* w = new_window();
    EXPECT_EQ(w->title, nil);
    EXPECT_EQ(w->get_title_ref(), nil);
    EXPECT_EQ(w->effect, nil);
    EXPECT_EQ(w->click_zone, nil);
    EXPECT_EQ(w->can_double_click, 1);
    EXPECT_EQ(w->parent, nullptr);
    EXPECT_EQ(w->hwnd, nullptr);
    EXPECT_EQ(w->close_flag, 1);
    EXPECT_EQ(w->pen.lopnStyle, static_cast<UINT>(PS_INSIDEFRAME));
    EXPECT_EQ(w->text_mode, TRANSPARENT);
    EXPECT_EQ(w->GetForeColor(), (RGBColor{0, 0, 0}));
    EXPECT_EQ(w->GetBackColor(), (RGBColor{65535, 65535, 65535}));
    EXPECT_TRUE(w->is_graphic());
    EXPECT_TRUE(w->is_window());
    EXPECT_FALSE(w->is_button());
    EXPECT_EQ(w->get_content(), nil);
    EXPECT_EQ(w->get_selection(), nil);
    w->set_content(make_fixnum(1));
    w->set_selection(make_fixnum(1));
    EXPECT_EQ(w->get_content(), nil);
    EXPECT_STREQ(w->class_name(), "TolvarWndClass");
    w->load_from_pathname(nil);
    Value path = eval_text("\"a.mov\"");
    expect_error(2, path, [&] { w->load_from_pathname(path); });
}

TEST_F(WindowObjects, TheStylesOfTheWindowTypes) {
    WindowObject* w = new_window();
    struct Case {
        int16_t type;
        bool close_box;
        uint32_t style;
    } cases[] = {
        {0, true, 0x40CC0000}, {0, false, 0x40C40000}, {1, true, 0x40400000}, {2, true, 0x40800000},
        {3, false, 0x40800000}, {7, true, 0x40000000}, {4, true, 0x40C80000}, {-1, false, 0x40C00000},
    };
    for (const Case& c : cases) EXPECT_EQ(w->style(c.type, 10, 10, c.close_box), c.style) << c.type;
}

TEST_F(WindowObjects, ScrollUnitsOfAPlainWindow) {
    WindowObject* w = new_window();
    w->view_rect = RECT{0, 0, 99, 40};
    EXPECT_EQ(w->line_width(), 20);
    EXPECT_EQ(w->line_height(), 10);
    EXPECT_EQ(w->page_width(), 69);
    EXPECT_EQ(w->page_height(), 40);
}

TEST_F(WindowObjects, ViewsThatDoNotCoverCopyTransparently) {
    make_tree();
    system->erase = 0;
    EXPECT_EQ(system->get_transfer_mode(), static_cast<uint32_t>(SRCCOPY));  // under the blotter
    EXPECT_EQ(view->get_transfer_mode(), 36u);
    view->erase = 1;
    EXPECT_EQ(view->get_transfer_mode(), static_cast<uint32_t>(SRCCOPY));
    view->click_zone = eval_text("'(0 0 10 10)");  // an oval
    EXPECT_EQ(view->get_transfer_mode(), 36u);
    view->opaque = 1;
    EXPECT_EQ(view->get_transfer_mode(), static_cast<uint32_t>(SRCCOPY));
    view->opaque = 0;
    view->transfer_mode = SRCAND;
    EXPECT_EQ(view->get_transfer_mode(), static_cast<uint32_t>(SRCAND));
}

TEST_F(WindowObjects, TheRootKeepsItsLinkedWindowsAlive) {
    make_tree();
    system->first_child = nullptr;
    // Windows that nothing but the tree holds, the last one deep and with
    // many siblings before it.
    WindowObject* lone = new_window(false);
    link(lone, system);
    WindowObject* deep = lone;
    for (int i = 0; i < 3; ++i) {
        WindowObject* child = new_window(false);
        link(child, deep);
        deep = child;
    }
    std::vector<WindowObject*> siblings;
    for (int i = 0; i < 50; ++i) {
        siblings.push_back(new_window(false));
        link(siblings.back(), system);
    }
    lone->title = eval_text("(string-append \"a \" \"title\")");
    deep->RGBBackColor(RGBColor{1, 2, 3});
    HBRUSH brush = deep->back_brush;
    for (int i = 0; i < 3; ++i) {
        collect_from_roots();
        for (int j = 0; j < 5000; ++j) cons(nil, nil);
    }
    EXPECT_TRUE(freed_->empty());
    EXPECT_EQ(object_to_cpp_object(deep->language_object), deep);
    EXPECT_EQ(object_to_cpp_object(siblings.front()->language_object), siblings.front());
    EXPECT_STREQ(reinterpret_cast<const char*>(cell_data_bytes(lone->title)), "a title");
    // Unlinked, they die with their brush.
    system->first_child = nullptr;
    collect_from_roots();
    EXPECT_TRUE(was_freed(deep));
    EXPECT_TRUE(was_freed(lone));
    EXPECT_GE(freed_->count(), 50u);
    EXPECT_EQ(GetObjectType(brush), 0u);
}

TEST_F(WindowObjects, TheRootWindowIsARootOfTheCollector) {
    WindowObject* held_by_the_tree_only = new_window(false);
    root_window = held_by_the_tree_only;
    WindowObject* child = new_window(false);
    link(child, root_window);
    scrub_stack();
    collect_garbage(0);
    EXPECT_TRUE(freed_->empty());
    root_window = nullptr;
    scrub_stack();
    collect_garbage(0);
    EXPECT_TRUE(was_freed(held_by_the_tree_only));
    EXPECT_TRUE(was_freed(child));
}

TEST_F(WindowObjects, CloseLinkRefusesAWindowInTheTree) {
    make_tree();
    set_symbol_global_value(sym("w"), system->language_object);
    expect_error(2, [] { eval_text("(send w close-link)"); });
    EXPECT_EQ(window_of(system->language_object), system);
    WindowObject* loose = new_window();
    set_symbol_global_value(sym("l"), loose->language_object);
    eval_text("(send l close-link)");
    EXPECT_TRUE(was_freed(loose));
}

TEST_F(WindowObjects, AFactoryWithoutStorageRaisesError9) {
    auto no_storage = +[](uint32_t) -> void* { return nullptr; };
    void* (*saved)(uint32_t) = native_storage_allocate;
    native_storage_allocate = no_storage;
    expect_error(9, nil, [] { eval_text("(send (make-instance obj-window) link-object)"); });
    native_storage_allocate = saved;
}
