// The buttons module: the language class obj-button over ButtonObject and
// its four methods. Everything else a button does is reached through the
// methods of obj-window and obj-persistence, over its operations.
#include "core/current_object.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "library/native_objects.h"
#include "ui/controls/button_object.h"
#include "ui/modules.h"
#include "ui/window/window_methods.h"

namespace tolvar {

namespace {

Value button_factory() { return make_native_object<ButtonObject>(); }

ButtonObject* self_button() { return button_of(self); }

Value m_set_default(Value on) {
    self_button()->set_default(is_true_value(on));
    return no_value;
}

Value m_set_3d(Value on) {
    self_button()->set_3d(is_true_value(on));
    return no_value;
}

}  // namespace

void buttons_module_init() {
    bsym.default_p = define_global("default?", no_value);
    bsym.three_d_p = define_global("3d?", no_value);
    bsym.title_update = define_global("title-update", no_value);
    bsym.select = define_global("select", no_value);
    Value c = make_language_class("obj-button", reinterpret_cast<Factory>(button_factory), window_class());
    register_method0(c, "get-default?", get_flag_method<ButtonObject, button_of, &ButtonObject::is_default>);
    register_method1(c, "set-default?", m_set_default);
    register_method0(c, "get-3d?", get_flag_method<ButtonObject, button_of, &ButtonObject::three_d>);
    register_method1(c, "set-3d?", m_set_3d);
}

}  // namespace tolvar
