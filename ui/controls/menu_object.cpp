// The life of a MenuObject: its mark and release, the links of the tree,
// open, which gives the object its role, and close.
#include "ui/controls/menu_object.h"

#include "core/collector.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/host.h"
#include "core/object_records.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "library/configurations.h"
#include "library/native_links.h"
#include "library/native_properties.h"
#include "ui/controls/menu_command_ids.h"
#include "ui/window/symbolic_conversions.h"

namespace tolvar {

MenuSymbols menu_symbols{};
MenuObject* root_menu = nullptr;
MenuObject* menu_bar = nullptr;

static HWND frame() { return static_cast<HWND>(frame_window); }

Value menu_factory() { return make_native_object<MenuObject>(); }

void MenuObject::mark() {
    if (marked_in_ == collection_count) return;
    marked_in_ = collection_count;
    InterfaceBase::mark();
    gc_mark(title);
    gc_mark(accelerator);
    gc_mark(before_menu);
    for (MenuObject* c = first_child; c; c = c->next_sibling) c->mark();
    if (parent) parent->mark();
}

// A Windows menu held by an entry goes with its parent's menu.
void MenuObject::release() {
    if (menu_handle && !has_entry && GetMenu(frame()) != menu_handle) DestroyMenu(menu_handle);
    InterfaceBase::release();
}

void MenuObject::link_last() {
    MenuObject** at = &parent->first_child;
    while (*at) at = &(*at)->next_sibling;
    *at = this;
    next_sibling = nullptr;
}

void MenuObject::unlink() {
    if (!parent) return;
    for (MenuObject** at = &parent->first_child; *at; at = &(*at)->next_sibling) {
        if (*at == this) {
            *at = next_sibling;
            break;
        }
    }
    next_sibling = nullptr;
}

void MenuObject::open() {
    if (is_opened()) return;
    PersistenceObject::open();
    RootedValue parent_value(symbol_value(sym_parent));
    MenuObject* opened_parent = nullptr;
    if (is_true_value(parent_value)) {
        opened_parent = menu_of_value(parent_value);
        if (!opened_parent->is_opened()) raise_error(ERR_TYPE, parent_value);
    }
    RootedValue title_value(cpp_object_property(this, menu_symbols.title));
    RootedValue accelerator_value(cpp_object_property(this, menu_symbols.accelerator));
    RootedValue before_value(cpp_object_property(this, menu_symbols.before_menu));
    cpp_object_property(this, menu_symbols.icon);  // icons do not exist here
    bool checked = is_true_value(cpp_object_property(this, menu_symbols.checked_p));
    bool is_item = is_true_value(cpp_object_property(this, menu_symbols.item_p));
    bool is_popup = is_true_value(cpp_object_property(this, menu_symbols.popup_p));
    bool separator = is_true_value(cpp_object_property(this, menu_symbols.separator_p));
    cpp_object_property(this, menu_symbols.apple_p);  // nor the Apple menu
    bool is_font_menu = is_true_value(cpp_object_property(this, menu_symbols.font_p));
    colour = symbolic_color(cpp_object_property(this, menu_symbols.color), menu_symbols.color_slot);
    // The image's functions ran: the parent is found again.
    if (opened_parent) {
        opened_parent = menu_of_value(parent_value);
        if (!opened_parent->is_opened()) raise_error(ERR_TYPE, parent_value);
    }

    if (!opened_parent) {
        role_ = ROOT;
        root_menu = this;
        return;
    }
    parent = opened_parent;
    if (parent->is_root() && !parent->first_child) {
        parent->first_child = this;
        open_as_bar();
        return;
    }
    font_menu = is_font_menu;
    item = is_item && !is_font_menu;
    popup = is_popup;
    accelerator = accelerator_value;
    before_menu = before_value;
    open_as_member(title_value, checked, separator);
}

// The frame window's menu, when it has one, is replaced at once.
void MenuObject::open_as_bar() {
    role_ = BAR;
    MenuObject* previous_bar = menu_bar;
    menu_bar = this;
    HMENU old = GetMenu(frame());
    menu_handle = CreateMenu();
    InsertMenuA(menu_handle, 0xFFFF, MF_BYPOSITION | MF_STRING, 0, "");
    placeholder = 1;
    if (!old) return;
    SetMenu(frame(), menu_handle);
    if (previous_bar && previous_bar->menu_handle == old) previous_bar->shown = 0;
    else DestroyMenu(old);
    shown = 1;
}

void MenuObject::open_as_member(Value title_value, bool checked, bool separator) {
    role_ = MEMBER;
    link_last();
    shown = 0;
    title = separator ? make_string_from_c("-") : title_value;
    if (item) {
        command_id = take_menu_command_id();
        append_entry(separator);
    } else {
        menu_handle = popup ? CreatePopupMenu() : CreateMenu();
        // A menu of the bar gets its entry when it is shown, a pop-up none.
        if (!parent->is_root() && !parent->is_bar()) append_entry(false);
    }
    if (checked) set_checked(true);
}

void MenuObject::append_entry(bool separator) {
    if (item && separator) {
        has_entry = parent->menu_handle && AppendMenuA(parent->menu_handle, MF_SEPARATOR, command_id, nullptr);
        return;
    }
    char text[256];
    menu_entry_text(this, text);
    if (!parent || !parent->menu_handle) return;
    has_entry = item ? AppendMenuA(parent->menu_handle, MF_STRING, command_id, text)
                     : AppendMenuA(parent->menu_handle, MF_POPUP, reinterpret_cast<UINT_PTR>(menu_handle), text);
}

void MenuObject::close() {
    if (role_ != ROOT && role_ != BAR) hide();
    for (MenuObject* c = first_child; c;) {
        MenuObject* next = c->next_sibling;
        c->close();
        c = next;
    }
    if (has_entry) RemoveMenu(parent->menu_handle, menu_item_position(this) - 1, MF_BYPOSITION);
    has_entry = 0;
    if (menu_handle) {
        // The bar leaves the frame window before its menu is destroyed.
        if (GetMenu(frame()) == menu_handle) SetMenu(frame(), nullptr);
        DestroyMenu(menu_handle);
        menu_handle = nullptr;
    }
    unlink();
    parent = nullptr;
    first_child = nullptr;
    if (menu_bar == this) menu_bar = nullptr;
    if (root_menu == this) root_menu = nullptr;
    role_ = UNOPENED;
    if (is_object(language_object)) bind_cpp_object(language_object, nil);
    release();
}

}  // namespace tolvar
