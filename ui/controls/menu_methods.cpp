// The menus module: the language class obj-menu over MenuObject, its
// methods, the two menu primitives, and the menu trees as roots of the
// collector. Every method finds self's MenuObject first (error 2 with self
// when it has none). open, show, hide, enable, disable, enabled?,
// get-title, set-title, hilite and dehilite are obj-persistence's, over the
// object's operations.
#include "core/collector.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/list_builder.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "library/persistence_classes.h"
#include "ui/controls/font_menus.h"
#include "ui/controls/menu_command_ids.h"
#include "ui/controls/menu_object.h"
#include "ui/modules.h"
#include "ui/window/symbolic_conversions.h"
#include "ui/window/window_methods.h"

namespace tolvar {

static MenuObject* self_menu() { return menu_of_value(self); }

static bool is_top(const MenuObject* m) { return m->is_root() || m->is_bar(); }

static Value m_close() {
    self_menu()->close();
    return no_value;
}

static Value m_draw() {
    if (self_menu()->is_bar()) DrawMenuBar(static_cast<HWND>(frame_window));
    return no_value;
}

// Icons, the Apple menu and the capture of the mouse do not exist here.
static Value m_answer_zero() {
    self_menu();
    return make_fixnum(0);
}
static Value m_answer_nil() {
    self_menu();
    return nil;
}
static Value m_nothing() {
    self_menu();
    return no_value;
}
static Value m_nothing1(Value) {
    self_menu();
    return no_value;
}

static Value m_get_checked_p() { return truth(self_menu()->is_checked()); }

static Value m_check() {
    self_menu()->set_checked(true);
    return no_value;
}

static Value m_uncheck() {
    self_menu()->set_checked(false);
    return no_value;
}

static Value m_get_visible_p() { return truth(self_menu()->shown); }

// With nil, only the items and the shown menus.
static Value m_children(Value all) {
    ListBuilder children;
    for (MenuObject* c = self_menu()->first_child; c; c = c->next_sibling) {
        if (is_true_value(all) || c->item || c->shown) children.add(c->language_object);
    }
    return children.list();
}

static Value m_get_id() {
    MenuObject* m = self_menu();
    return m->item ? make_fixnum(static_cast<int32_t>(menu_item_position(m)) - 1) : ulong_to_value(m->command_id);
}

static Value m_add_font_items() {
    add_font_items(self_menu());
    return no_value;
}

static Value m_get_accelerator() { return self_menu()->accelerator; }

static Value m_set_accelerator(Value accelerator) {
    self_menu()->set_accelerator(accelerator);
    return no_value;
}

static Value m_get_before_menu() { return self_menu()->before_menu; }

static Value m_set_before_menu(Value before) {
    self_menu()->before_menu = before;
    return no_value;
}

// The flags that change no Windows menu.
template <uint8_t MenuObject::*Flag>
constexpr Value (*m_get_flag)() = get_flag_method<MenuObject, menu_of_value, Flag>;
template <uint8_t MenuObject::*Flag>
constexpr Value (*m_set_flag)(Value) = set_flag_method<MenuObject, menu_of_value, Flag>;

static Value m_get_separator_p() {
    MenuObject* m = self_menu();
    return is_top(m) ? nil : truth(m->is_separator_entry());
}

static Value m_set_separator_p(Value flag) {
    MenuObject* m = self_menu();
    if (is_top(m)) return no_value;
    if (!is_true_value(flag)) raise_error(ERR_TYPE, nil);
    m->make_separator_entry();
    return no_value;
}

static Value m_update_menu_font(Value names) {
    update_menu_font(self_menu(), names);
    return no_value;
}

static Value m_get_size() {
    self_menu();
    raise_error(ERR_NOT_AVAILABLE, nil);
}

static Value m_get_selection() { return make_fixnum(self_menu()->selection); }

static Value m_set_selection(Value selection) {
    MenuObject* m = self_menu();
    m->set_selection(static_cast<int16_t>(value_to_long(selection) & 0xFFFF));
    return no_value;
}

static Value m_named(Value name) { return menu_language_object(menu_named(self_menu(), name)); }

static Value m_get_color() { return rgb_color_to_value(self_menu()->colour); }

static Value m_set_color(Value colour) {
    self_menu();
    RGBColor c = symbolic_color(colour, menu_symbols.color_slot);
    self_menu()->colour = c;
    return no_value;
}

static Value p_hilite_menu(Value) { return no_value; }
static Value p_get_menubar_height() { return make_fixnum(0); }

// An opened menu lives until it is closed.
static void mark_menu_trees() {
    if (root_menu) root_menu->mark();
    if (menu_bar) menu_bar->mark();
}

static void intern_menu_symbols() {
    MenuSymbols& s = menu_symbols;
    define_global("parent", no_value);
    s.title = define_global("title", no_value);
    s.accelerator = define_global("accelerator", no_value);
    s.before_menu = define_global("before-menu", no_value);
    s.icon = define_global("icon", no_value);
    s.checked_p = define_global("checked?", no_value);
    s.item_p = define_global("item?", no_value);
    s.popup_p = define_global("popup?", no_value);
    s.separator_p = define_global("separator?", no_value);
    s.apple_p = define_global("apple?", no_value);
    s.font_p = define_global("font?", no_value);
    s.color = define_global("color", no_value);
    s.color_slot = define_global("color-slot", no_value);
    s.update = define_global("update", no_value);
    s.kw_menu = intern_keyword(":menu");
}

void menus_module_init() {
    root_menu = nullptr;
    menu_bar = nullptr;
    reset_menu_command_ids();
    intern_menu_symbols();
    Value c = make_language_class("obj-menu", reinterpret_cast<Factory>(menu_factory), obj_interface_class);
    add_root_marker(mark_menu_trees);

    register_method0(c, "close", m_close);
    register_method0(c, "draw", m_draw);
    register_method0(c, "get-icon", m_answer_zero);
    register_method1(c, "set-icon", m_nothing1);
    register_method0(c, "get-checked?", m_get_checked_p);
    register_method0(c, "check", m_check);
    register_method0(c, "uncheck", m_uncheck);
    register_method0(c, "capture-mouse", m_nothing);
    register_method0(c, "release-mouse", m_nothing);
    register_method0(c, "get-visible?", m_get_visible_p);
    register_method1(c, "children", m_children);
    register_method0(c, "get-id", m_get_id);
    register_method0(c, "add-apple-items", m_nothing);
    register_method0(c, "add-font-items", m_add_font_items);
    register_method0(c, "get-accelerator", m_get_accelerator);
    register_method1(c, "set-accelerator", m_set_accelerator);
    register_method0(c, "get-before-menu", m_get_before_menu);
    register_method1(c, "set-before-menu", m_set_before_menu);
    register_method0(c, "get-item?", m_get_flag<&MenuObject::item>);
    register_method1(c, "set-item?", m_set_flag<&MenuObject::item>);
    register_method0(c, "get-popup?", m_get_flag<&MenuObject::popup>);
    register_method1(c, "set-popup?", m_set_flag<&MenuObject::popup>);
    register_method0(c, "get-separator?", m_get_separator_p);
    register_method1(c, "set-separator?", m_set_separator_p);
    register_method0(c, "get-apple?", m_answer_nil);
    register_method1(c, "set-apple?", m_nothing1);
    register_method0(c, "get-font?", m_get_flag<&MenuObject::font_menu>);
    register_method1(c, "set-font?", m_set_flag<&MenuObject::font_menu>);
    register_method1(c, "update-menu-font", m_update_menu_font);
    register_method0(c, "get-size", m_get_size);
    register_method0(c, "get-selection", m_get_selection);
    register_method1(c, "set-selection", m_set_selection);
    register_method1(c, "named", m_named);
    register_method0(c, "get-color", m_get_color);
    register_method1(c, "set-color", m_set_color);

    register_subr1("hilite-menu", p_hilite_menu);
    register_subr0("get-menubar-height", p_get_menubar_height);
}

}  // namespace tolvar
