// MenuObject: the native part of an obj-menu object. It owns either one
// Windows menu (a menu, the menu bar, a pop-up) or one entry of its parent's
// Windows menu (an item), and all of them form one tree:
//
// - the root: opened without a parent; no Windows menu, no entry;
// - the menu bar: the first object opened under a root; its Windows menu is
//   the frame window's menu while it is shown;
// - the menus of the bar (an entry in the bar while shown), their submenus
//   (an entry in their parent's menu) and the items;
// - pop-up menus: any later menu under the root; no entry anywhere, shown
//   by tracking (popup-select).
//
// The child list follows the order of the entries of the parent's Windows
// menu; an entry's position counts only the siblings before it that have
// an entry, so that no operation reaches a neighbour's entry.
//
// Ownership: the language object owns the MenuObject through its cpp object
// pointer value. An opened menu lives until it is closed: the trees of the
// root and the bar are roots of the collector, and marking any member of a
// tree marks the whole tree.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"
#include "graphics/colours.h"
#include "library/native_objects.h"

namespace tolvar {

class MenuObject : public InterfaceBase {
public:
    // Marks its values, its subtree (children walked in a loop) and its
    // parent, each member once a collection.
    void mark() override;
    // Gives back a Windows menu that no parent menu holds, then the storage.
    void release() override;
    // From open to close.
    bool is_held() const override { return role_ != UNOPENED; }
    bool is_menu() const override { return true; }

    void open() override;
    // Closes the children, takes the entry or the Windows menu away, unlinks
    // the object from its language object and frees it.
    void close() override;
    void show() override;
    void hide() override;
    void enable() override;
    void disable() override;
    bool is_enabled() override;
    Value get_title_ref() override { return title; }
    // The update flag is not read.
    void set_title(Value new_title, int update) override;
    virtual void set_selection(int16_t value) { selection = value; }

    // The entry operations: nothing, or false, for an object without entry.
    void set_checked(bool checked);
    bool is_checked();
    bool is_separator_entry();
    void make_separator_entry();
    // Stores the accelerator; an item whose new accelerator shows a shortcut
    // has its entry rewritten.
    void set_accelerator(Value value);

    bool is_root() const { return role_ == ROOT; }
    bool is_bar() const { return role_ == BAR; }
    bool is_opened() const { return role_ != UNOPENED; }

    Value title = nil;        // nil for the root and the bar; the string "-" for a separator
    Value accelerator = nil;
    Value before_menu = nil;  // stored and answered only
    MenuObject* parent = nullptr;
    MenuObject* first_child = nullptr;
    MenuObject* next_sibling = nullptr;
    RGBColor colour{0, 0, 0};  // stored and answered only
    int16_t selection = 0;     // stored and answered only
    uint8_t shown = 0;
    uint8_t font_menu = 0;     // its entries are font names
    uint8_t item = 0;          // an entry that issues a command
    uint8_t popup = 0;
    HMENU menu_handle = nullptr;  // of a menu, the bar and a pop-up
    uint32_t command_id = 0;      // of an item, 0 for every other object
    uint8_t placeholder = 0;      // the bar: its empty entry is still there
    uint8_t has_entry = 0;        // its entry is in the parent's Windows menu

private:
    enum Role : uint8_t { UNOPENED, ROOT, BAR, MEMBER };

    void open_as_bar();
    void open_as_member(Value title_value, bool checked, bool separator);
    void append_entry(bool separator);
    void rewrite_entry();
    void link_last();
    void unlink();

    uint8_t role_ = UNOPENED;
    uint32_t marked_in_ = 0;  // the collection that marked it last
};

// The symbols the menus read and send, interned by the menu module.
struct MenuSymbols {
    Value title, accelerator, before_menu, icon, checked_p, item_p, popup_p, separator_p, apple_p, font_p, color,
        color_slot, update, kw_menu;
};
extern MenuSymbols menu_symbols;

// Null until opened, null again when closed.
extern MenuObject* root_menu;
extern MenuObject* menu_bar;

// The MenuObject of an obj-menu object; error 2 with the value when it has
// no native object or its native object is no menu.
MenuObject* menu_of_value(Value object);
// nil for null.
Value menu_language_object(const MenuObject* menu);

// The 1-based position of the object's entry in its parent's Windows menu:
// the bar's empty entry while it holds one, then the earlier siblings that
// have an entry. Windows is given this position minus 1, by position.
uint32_t menu_item_position(const MenuObject* menu);
// The entry text: the resolved title, then for an item the shortcut
// "\tCtrl+S" its accelerator shows; at most 255 characters. Runs the
// image's resolve-string.
void menu_entry_text(MenuObject* menu, char (&text)[256]);
// The string S of an accelerator (:menu S), or of a list holding that list
// first; nil for every other form.
Value menu_shortcut(Value accelerator);

// The object that owns the command id under the menu: an item with that id,
// or a font menu holding an entry with it; null when none (and for null).
MenuObject* menu_find_by_id(MenuObject* menu, uint32_t id);
// nil answers the menu; a symbol or an integer the first child of that
// name; a pair is a path, one name a step; null as soon as a step finds
// nothing, and for any other name.
MenuObject* menu_named(MenuObject* menu, Value name);

// The factory of obj-menu: a new MenuObject as a cpp object pointer value;
// error 9 with nil when it cannot be allocated.
Value menu_factory();

}  // namespace tolvar
