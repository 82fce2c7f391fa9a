// Menus as Windows menus: the bar on the frame window, the entries the
// objects make (read back with the menu calls), their positions, the
// commands that reach the image through the frame window and pop-ups, the
// command ids and the life of the objects under the collector.
#include <string>
#include <vector>

#include "core/collector.h"
#include "core/eval.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "core/value_text.h"
#include "core/strings.h"
#include "library/lists.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "tests/support/forms.h"
#include "tests/support/freed_storage.h"
#include "tests/support/ui/menu_forms.h"
#include "tests/support/ui/window_tree_fixture.h"
#include "ui/controls/menu_command_ids.h"
#include "ui/controls/menu_object.h"
#include "ui/events/event_pump.h"
#include "ui/events/menu_commands.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// The image's side: the menus of menu_forms.h, and a focus window that
// notes the fonts it is told.
const char* const image_definitions[] = {
    "(obj-window (define (set-text-font _font) (set! heard (cons (list 'set-text-font _font) heard))))",
};

std::string entry_text(HMENU menu, int position) {
    char text[300] = "";
    int n = GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return std::string(text, n > 0 ? n : 0);
}

std::vector<std::string> entry_texts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) texts.push_back(entry_text(menu, i));
    return texts;
}

using Texts = std::vector<std::string>;

class Menus : public WindowTreeTest {
protected:
    void SetUp() override {
        WindowTreeTest::SetUp();
        define_menu_forms();
        for (const char* d : image_definitions) eval_text(d);
    }
    void TearDown() override {
        root_menu = menu_bar = nullptr;
        WindowTreeTest::TearDown();
    }

    // (define NAME (menu 'NAME PARENT INITARGS...)): the object, kept by
    // the global NAME.
    MenuObject* menu(const std::string& name, const std::string& parent, const std::string& initargs = "") {
        std::string form = "(define " + name + " (menu '" + name + " " + parent + " " + initargs + "))";
        eval_text(form.c_str());
        return menu_of_value(global(name));
    }
    static Value global(const std::string& name) { return symbol_global_value(sym(name.c_str())); }
    static void send_to(const std::string& name, const std::string& rest) {
        eval_text(("(send " + name + " " + rest + ")").c_str());
    }
    static std::string heard() {
        std::string text = value_to_text(eval_text("(reverse heard)"));
        eval_text("(set! heard nil)");
        return text;
    }
    // The root, the bar and the menu File of the bar, shown.
    MenuObject* make_bar_with_file() {
        menu("root", "nil");
        menu("bar", "root");
        MenuObject* file = menu("file", "bar", ":title \"File\"");
        send_to("file", "show");
        return file;
    }
};

}  // namespace

TEST_F(Menus, TheBarReplacesTheFramesMenuOrWaitsToBeShown) {
    for (bool frame_has_menu : {true, false}) {
        HMENU startup_menu = nullptr;
        if (frame_has_menu) {
            startup_menu = CreateMenu();
            AppendMenuA(startup_menu, MF_STRING, 1, "");
            SetMenu(frame, startup_menu);
        }
        menu("root", "nil");
        MenuObject* bar = menu("bar", "root");
        EXPECT_EQ(menu_bar, bar);
        EXPECT_EQ(bar->shown, frame_has_menu);
        EXPECT_EQ(GetMenu(frame), frame_has_menu ? bar->menu_handle : nullptr);
        if (frame_has_menu) {
            EXPECT_FALSE(IsMenu(startup_menu));
        }
        // The empty entry, until the first menu is shown.
        EXPECT_EQ(entry_texts(bar->menu_handle), Texts{""});
        send_to("bar", "show");
        EXPECT_EQ(GetMenu(frame), bar->menu_handle);
        send_to("root", "close");
        EXPECT_EQ(GetMenu(frame), nullptr);
        EXPECT_EQ(menu_bar, nullptr);
        EXPECT_EQ(root_menu, nullptr);
    }
}

TEST_F(Menus, MenusOfTheBarStandInTheOrderShown) {
    menu("root", "nil");
    MenuObject* bar = menu("bar", "root");
    MenuObject* file = menu("file", "bar", ":title \"File\"");
    MenuObject* edit = menu("edit", "bar", ":title \"Edit\"");
    EXPECT_EQ(entry_texts(bar->menu_handle), Texts{""});
    send_to("edit", "show");
    EXPECT_EQ(entry_texts(bar->menu_handle), Texts{"Edit"});
    send_to("file", "show");
    EXPECT_EQ(entry_texts(bar->menu_handle), (Texts{"Edit", "File"}));
    EXPECT_EQ(GetSubMenu(bar->menu_handle, 1), file->menu_handle);
    send_to("edit", "hide");
    send_to("edit", "show");
    EXPECT_EQ(entry_texts(bar->menu_handle), (Texts{"File", "Edit"}));
    EXPECT_EQ(bar->first_child, file);
    EXPECT_EQ(file->next_sibling, edit);
    // A title set on a shown menu of the bar rewrites its entry.
    send_to("edit", "set-title \"Change\"");
    EXPECT_EQ(entry_texts(bar->menu_handle), (Texts{"File", "Change"}));
    EXPECT_EQ(GetSubMenu(bar->menu_handle, 1), edit->menu_handle);
}

TEST_F(Menus, TheTextsOfEntries) {
    MenuObject* file = make_bar_with_file();
    std::string long_title(300, 'x');
    struct Case {
        std::string initargs;
        std::string text;
    } cases[] = {
        {":title \"Open\" :accelerator '(:menu \"O\")", "Open\tCtrl+O"},
        {":title \"Open\" :accelerator '((:menu \"O\") (:menu \"P\"))", "Open\tCtrl+O"},
        {":title \"Open\" :accelerator '(:key \"O\")", "Open"},
        {":title \"Open\" :accelerator 'o", "Open"},
        {":title \"Open\" :accelerator '(:menu \"O\" 1)", "Open"},
        {":title \"Open\" :accelerator '(:menu o)", "Open"},
        {":title \"" + long_title + "\"", std::string(255, 'x')},
        {":title \"" + long_title.substr(0, 250) + "\" :accelerator '(:menu \"Q\")", long_title.substr(0, 250) + "\tCtrl"},
    };
    int i = 0;
    for (const Case& c : cases) {
        menu("item" + std::to_string(i), "file", ":item? t " + c.initargs);
        EXPECT_EQ(entry_text(file->menu_handle, i), c.text) << c.initargs;
        ++i;
    }
    // A separator: an id, no text.
    MenuObject* separator = menu("separator", "file", ":item? t :separator? t :title \"ignored\"");
    EXPECT_NE(separator->command_id, 0u);
    EXPECT_TRUE(GetMenuState(file->menu_handle, i, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(entry_text(file->menu_handle, i), "");
    // A new accelerator rewrites an item's entry only when it shows a shortcut.
    send_to("item0", "set-accelerator nil");
    EXPECT_EQ(entry_text(file->menu_handle, 0), "Open\tCtrl+O");
    send_to("item0", "set-accelerator '(:menu \"K\")");
    EXPECT_EQ(entry_text(file->menu_handle, 0), "Open\tCtrl+K");
}

TEST_F(Menus, AHiddenSubmenuTakesBackItsPlace) {
    MenuObject* file = make_bar_with_file();
    menu("first", "file", ":item? t :title \"First\"");
    MenuObject* recent = menu("recent", "file", ":title \"Recent\"");
    MenuObject* last = menu("last", "file", ":item? t :title \"Last\"");
    EXPECT_EQ(entry_texts(file->menu_handle), (Texts{"First", "Recent", "Last"}));
    // Never shown: hiding it changes nothing.
    send_to("recent", "hide");
    EXPECT_EQ(entry_texts(file->menu_handle), (Texts{"First", "Recent", "Last"}));
    send_to("recent", "show");
    send_to("recent", "hide");
    EXPECT_EQ(entry_texts(file->menu_handle), (Texts{"First", "Last"}));
    // The entries after it are still reached: none of them is its neighbour's.
    send_to("last", "check");
    send_to("recent", "disable");
    send_to("recent", "set-title \"Older\"");
    EXPECT_EQ(entry_texts(file->menu_handle), (Texts{"First", "Last"}));
    EXPECT_TRUE(GetMenuState(file->menu_handle, 1, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(file->menu_handle, 0, MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED));
    send_to("recent", "show");
    EXPECT_EQ(entry_texts(file->menu_handle), (Texts{"First", "Older", "Last"}));
    EXPECT_EQ(GetSubMenu(file->menu_handle, 1), recent->menu_handle);
    EXPECT_EQ(GetMenuItemID(file->menu_handle, 2), last->command_id);
    EXPECT_EQ(eval_text("(send last get-id)"), make_fixnum(2));
    // Closing a submenu that was never hidden takes its entry too.
    menu("other", "file", ":title \"Other\"");
    menu("after", "file", ":item? t :title \"After\"");
    send_to("other", "close");
    EXPECT_EQ(entry_texts(file->menu_handle), (Texts{"First", "Older", "Last", "After"}));
    send_to("after", "check");
    EXPECT_TRUE(GetMenuState(file->menu_handle, 3, MF_BYPOSITION) & MF_CHECKED);
}

TEST_F(Menus, EntryOperationsOfObjectsWithoutEntryChangeNoMenu) {
    MenuObject* file = make_bar_with_file();
    menu("open", "file", ":item? t :title \"Open\"");
    MenuObject* bar = menu_bar;
    // A menu of the bar not shown has no entry: the shown File is not its.
    menu("edit", "bar", ":title \"Edit\"");
    for (const char* name : {"root", "bar", "edit"}) {
        for (const char* operation : {"check", "disable", "set-title \"X\"", "set-separator? t"}) {
            send_to(name, operation);
        }
    }
    EXPECT_EQ(entry_texts(bar->menu_handle), Texts{"File"});
    EXPECT_EQ(GetMenuState(bar->menu_handle, 0, MF_BYPOSITION) & 0xFF, static_cast<UINT>(MF_POPUP));
    EXPECT_EQ(entry_texts(file->menu_handle), Texts{"Open"});
    EXPECT_EQ(eval_text("(send edit enabled?)"), t_object);
}

TEST_F(Menus, ACommandPostedToTheFrameReachesItsOwnerOrTheDefaultProcedure) {
    make_root();
    make_blotter();
    // The MDI client's children have the ids from 30000 on: for such an id
    // the frame's default procedure activates the child.
    WindowObject* first = make_system_window(10, 10, 100, 100);
    WindowObject* second = make_system_window(40, 40, 100, 100);
    WORD first_id = static_cast<WORD>(GetWindowLongA(first->hwnd, GWL_ID));
    ASSERT_GE(first_id, 30000);
    make_bar_with_file();
    MenuObject* open = menu("open", "file", ":item? t :title \"Open\"");
    auto active = [&] { return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)); };
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(second->hwnd), 0);
    ASSERT_EQ(active(), second->hwnd);

    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(open->command_id, 0), 0);
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(first_id, 0), 0);
    process_all_events();
    EXPECT_EQ(heard(), "((select open ()))");
    EXPECT_EQ(active(), first->hwnd);

    // Owned by an item, the id goes to it instead.
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(second->hwnd), 0);
    next_menu_command_id = first_id;
    menu("owner", "file", ":item? t :title \"Owner\"");
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(first_id, 0), 0);
    process_all_events();
    EXPECT_EQ(heard(), "((select owner ()))");
    EXPECT_EQ(active(), second->hwnd);
}

TEST_F(Menus, AMenuOfTheBarAboutToOpenIsSentUpdate) {
    MenuObject* file = make_bar_with_file();
    MenuObject* sub = menu("sub", "file", ":title \"Sub\"");
    SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file->menu_handle), MAKELPARAM(0, 0));
    SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file->menu_handle), MAKELPARAM(0, 1));
    SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub->menu_handle), MAKELPARAM(0, 0));
    EXPECT_EQ(heard(), "((update file))");
}

TEST_F(Menus, FontMenusHoldTheInstalledFontsAndTheirCheckMarks) {
    make_tree();
    make_bar_with_file();
    // The fonts installed, as the fonts module lists them.
    MenuObject* installed = menu("installed", "bar", ":font? t");
    send_to("installed", "add-font-items");
    Value names = eval_text("Fonts");
    ASSERT_GT(list_length(names), 0);
    EXPECT_EQ(GetMenuItemCount(installed->menu_handle), list_length(names));
    EXPECT_EQ(entry_text(installed->menu_handle, 0), string_chars(car(names)));
    eval_text("(define Fonts '(\"Arial\" \"Courier New\" \"Symbol\"))");
    MenuObject* fonts = menu("fonts", "bar", ":title \"Font\" :font? t");
    uint32_t first_id = next_menu_command_id;
    send_to("fonts", "add-font-items");
    EXPECT_EQ(entry_texts(fonts->menu_handle), (Texts{"Arial", "Courier New", "Symbol"}));
    EXPECT_EQ(GetMenuItemID(fonts->menu_handle, 2), first_id + 2);
    EXPECT_EQ(next_menu_command_id, first_id + 3);
    EXPECT_EQ(menu_find_by_id(root_menu, first_id + 1), fonts);
    send_to("fonts", "update-menu-font '(\"Symbol\" \"Arial\" 12)");
    std::vector<bool> checked;
    for (int i = 0; i < 3; ++i) checked.push_back(GetMenuState(fonts->menu_handle, i, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_EQ(checked, (std::vector<bool>{true, false, true}));
    // The command of a font entry names the font to the focus window.
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(first_id + 1, 0), 0);
    process_all_events();
    EXPECT_EQ(heard(), "()");
    focus_window = view;
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(first_id + 1, 0), 0);
    process_all_events();
    EXPECT_EQ(heard(), "((set-text-font Courier New))");
    expect_error(2, make_fixnum(3), [&] { send_to("fonts", "update-menu-font 3"); });
}

TEST_F(Menus, CommandIdsPastTheLastStartAgainSkippingTheHeldOnes) {
    make_bar_with_file();
    MenuObject* first = menu("first", "file", ":item? t");
    EXPECT_EQ(first->command_id, 10000u);
    next_menu_command_id = 65535;
    EXPECT_EQ(menu("last", "file", ":item? t")->command_id, 65535u);
    eval_text("(define Fonts '(\"A\" \"B\"))");
    MenuObject* fonts = menu("fonts", "file", ":font? t");
    send_to("fonts", "add-font-items");
    EXPECT_EQ(GetMenuItemID(fonts->menu_handle, 0), 10001u);
    EXPECT_EQ(GetMenuItemID(fonts->menu_handle, 1), 10002u);
    MenuObject* again = menu("again", "file", ":item? t");
    EXPECT_EQ(again->command_id, 10003u);
    // An id freed during a pass is given in the next one.
    send_to("first", "close");
    next_menu_command_id = 65535;
    MenuObject* next_pass = menu("next-pass", "file", ":item? t");
    EXPECT_EQ(next_pass->command_id, 10000u);
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(10003, 0), 0);
    process_all_events();
    EXPECT_EQ(heard(), "((select again ()))");
}

TEST_F(Menus, ClosingTheBarTakesItOffTheFrameFirst) {
    make_bar_with_file();
    send_to("bar", "show");
    HMENU handle = menu_bar->menu_handle;
    ASSERT_EQ(GetMenu(frame), handle);
    send_to("bar", "close");
    EXPECT_EQ(GetMenu(frame), nullptr);
    EXPECT_FALSE(IsMenu(handle));
    EXPECT_EQ(menu_bar, nullptr);
    EXPECT_EQ(eval_text("(send root children t)"), nil);
    EXPECT_EQ(eval_text("(object-opened? file)"), nil);
}

TEST_F(Menus, AnOpenedMenuLivesUntilItIsClosed) {
    FreedStorage freed;
    make_bar_with_file();
    MenuObject* pop = menu("pop", "root", ":popup? t");
    MenuObject* item = menu("item", "pop", ":item? t :title \"Go\"");
    std::vector<MenuObject*> siblings;
    for (int i = 0; i < 200; ++i) siblings.push_back(menu("s" + std::to_string(i), "file", ":item? t"));
    expect_error(2, [] { eval_text("(send item close-link)"); });
    eval_text("(begin (set! root nil) (set! bar nil) (set! file nil) (set! pop nil) (set! item nil) nil)");
    for (int i = 0; i < 200; ++i) eval_text(("(set! s" + std::to_string(i) + " nil)").c_str());
    scrub_stack();
    for (int i = 0; i < 3; ++i) {
        collect_garbage(0);
        for (int j = 0; j < 5000; ++j) cons(nil, nil);
    }
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ(menu_of_value(item->language_object), item);
    EXPECT_EQ(menu_of_value(siblings.back()->language_object), siblings.back());
    EXPECT_EQ(menu_find_by_id(root_menu, item->command_id), item);
    // Closed, the objects are freed with their subtree.
    set_symbol_global_value(sym("pop"), pop->language_object);
    eval_text("(send pop close)");
    EXPECT_TRUE(freed.has(pop));
    EXPECT_TRUE(freed.has(item));
    EXPECT_EQ(root_menu->first_child->next_sibling, nullptr);
}

namespace {

// Runs inside the pop-up's tracking loop.
UINT popup_keys[4];
void CALLBACK drive_popup(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND menu_window = FindWindowA("#32768", nullptr);
    if (!popup_keys[0]) {
        EndMenu();
        return;
    }
    for (UINT* key = popup_keys; *key; ++key) {
        PostMessageA(menu_window, WM_KEYDOWN, *key, 0);
        PostMessageA(menu_window, WM_KEYUP, *key, 0xC0000000);
    }
}

}  // namespace

TEST_F(Menus, APopUpAnswersTheChosenItemOrNil) {
    make_tree();
    set_symbol_global_value(sym("w"), view->language_object);
    make_bar_with_file();
    MenuObject* pop = menu("pop", "root", ":popup? t");
    menu("one", "pop", ":item? t :title \"One\"");
    MenuObject* two = menu("two", "pop", ":item? t :title \"Two\"");
    ASSERT_EQ(pop->parent, root_menu);
    eval_text("(define Fonts '(\"Arial\" \"Courier New\"))");
    menu("fontpop", "root", ":popup? t :font? t");
    send_to("fontpop", "add-font-items");
    focus_window = view;
    struct Case {
        const char* menu;
        std::vector<UINT> keys;
        const char* answer;
        const char* heard;
    } cases[] = {
        {"pop", {}, "()", "()"},
        {"pop", {VK_DOWN, VK_DOWN, VK_RETURN}, "two", "()"},
        {"pop", {VK_ESCAPE}, "()", "()"},
        {"fontpop", {VK_DOWN, VK_RETURN}, "()", "((set-text-font Arial))"},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < 4; ++i) popup_keys[i] = i < c.keys.size() ? c.keys[i] : 0;
        // A command already queued is not taken for the choice.
        PostMessageA(view->hwnd, WM_COMMAND, MAKEWPARAM(two->command_id, 0), 0);
        SetTimer(nullptr, 0, 50, drive_popup);
        Value answer = eval_text(("(send w popup-select " + std::string(c.menu) + " '(10 . 20) 0)").c_str());
        Value name = answer == nil ? nil : send_to_object(answer, sym("get-name"));
        EXPECT_EQ(std::string(value_to_text(name)), c.answer) << c.menu << " " << c.keys.size();
        EXPECT_EQ(heard(), c.heard);
        MSG m;
        while (PeekMessageA(&m, view->hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        }
    }
    expect_error(2, view->language_object, [] { eval_text("(send w popup-select w '(0 . 0) 0)"); });
}

TEST_F(Menus, AMenuIsNoWindowAndAWindowIsNoMenu) {
    menu("root", "nil");
    Value m = global("root");
    expect_error(2, m, [&] { window_of(m); });
    WindowObject* w = new_window();
    expect_error(2, w->language_object, [&] { menu_of_value(w->language_object); });
}

TEST_F(Menus, AFactoryWithoutStorageRaisesError9) {
    auto no_storage = +[](uint32_t) -> void* { return nullptr; };
    void* (*saved)(uint32_t) = native_storage_allocate;
    native_storage_allocate = no_storage;
    expect_error(9, nil, [] { eval_text("(send (make-instance obj-m) link-object)"); });
    native_storage_allocate = saved;
}
