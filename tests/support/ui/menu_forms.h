// Menus opened as an image opens them: a class obj-m of obj-menu with the
// slots open reads, whose items note the select and update they get in
// the global heard, and the function (menu NAME PARENT INITARGS...) that
// opens one.
#pragma once

namespace tolvar::test {

// Defines heard, obj-m and menu (resolve-string and symbolic-color as
// identities).
void define_menu_forms();

}  // namespace tolvar::test
