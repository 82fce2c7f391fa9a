// The windows module: the language class obj-window over WindowObject,
// made before every module that registers methods on it, and the window
// tree as a root of the collector.
#include "core/collector.h"
#include "library/classes.h"
#include "library/native_objects.h"
#include "library/persistence_classes.h"
#include "ui/modules.h"
#include "ui/window/invalidation.h"
#include "ui/window/window_fonts.h"
#include "ui/window/window_object.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

Value window_factory() { return make_native_object<WindowObject>(); }

// A linked window lives while the root does.
static void mark_window_tree() {
    if (root_window) root_window->mark();
}

void windows_module_init() {
    add_root_marker(mark_window_tree);
    Value window_class = make_language_class("obj-window", reinterpret_cast<Factory>(window_factory), obj_interface_class);
    register_window_port_methods(window_class);
    register_invalidation_methods(window_class);
    register_window_font_methods(window_class);
}

}  // namespace tolvar
