#include "tests/support/ui/menu_forms.h"

#include "tests/support/forms.h"

namespace tolvar::test {

static const char* const menu_forms[] = {
    "(define (resolve-string _s) _s)",
    "(define (symbolic-color _c) _c)",
    "(define heard nil)",
    "(define obj-m (new-class 'obj-m obj-menu))",
    "(obj-m (defslot name :default nil) (defslot configuration :default nil) (defslot parent :default nil)"
    " (defslot title :default nil) (defslot accelerator :default nil) (defslot before-menu :default nil)"
    " (defslot icon :default 0) (defslot checked? :default nil) (defslot item? :default nil)"
    " (defslot popup? :default nil) (defslot separator? :default nil) (defslot apple? :default nil)"
    " (defslot font? :default nil) (defslot color :default nil) (defslot color-slot :default nil)"
    " (define (select _x) (set! heard (cons (list 'select name _x) heard)))"
    " (define (update) (set! heard (cons (list 'update name) heard))))",
    "(define (menu _name _parent . _initargs)"
    " (let ((_m (make-instance obj-m)))"
    "  (send _m link-object) (send _m setup-name (cons :name (cons _name _initargs)))"
    "  (send _m setup-constructor _initargs) (_m (set! parent _parent)) (send _m open) _m))",
};

void define_menu_forms() {
    for (const char* form : menu_forms) eval_text(form);
}

}  // namespace tolvar::test
