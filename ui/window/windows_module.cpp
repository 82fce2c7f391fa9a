// The windows module: the language class obj-window over WindowObject,
// made before every module that registers methods on it, the symbols the
// window system reads and sends, the class's methods and tracking-drag?,
// the methods of the window as a port, and the window trees as roots of
// the collector.
//
// The index of obj-window's methods: each file registers its own, called
// below in turn. Other modules add theirs to the same class at their own
// initialisation: scrolling (ui/events/scrolling.cpp), update-offscreen
// and popup-select (ui/events/event_primitives.cpp, menu_commands.cpp),
// the offscreen methods (offscreen_methods.cpp, with animate-rect from
// ui/effects/animate_rect.cpp), the effects (ui/effects/effects_engine.cpp,
// with the kinds of dissolve.cpp and effect_kinds.cpp), the drags
// (ui/effects/region_drag.cpp), printing (ui/events/print_primitives.cpp),
// draw-picture-file (ui/movie/movie_methods.cpp) and the pictures
// (ui/controls/picture_methods.cpp, picture_making.cpp, faces_pictures.cpp).
#include "core/collector.h"
#include "library/classes.h"
#include "library/native_objects.h"
#include "library/persistence_classes.h"
#include "ui/events/painting.h"
#include "ui/modules.h"
#include "ui/window/activation.h"
#include "ui/window/hit_testing.h"
#include "ui/window/invalidation.h"
#include "ui/window/mouse_capture.h"
#include "ui/window/offscreen_chain.h"
#include "ui/window/position_size.h"
#include "ui/window/show_hide.h"
#include "ui/window/window_appearance.h"
#include "ui/window/window_destroy.h"
#include "ui/window/window_fonts.h"
#include "ui/window/window_methods.h"
#include "ui/window/window_object.h"
#include "ui/window/window_port.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

Value window_factory() { return make_native_object<WindowObject>(); }

void windows_module_init() {
    add_root_marker(mark_window_trees);
    Value window_class = make_language_class("obj-window", reinterpret_cast<Factory>(window_factory), obj_interface_class);
    intern_window_symbols();
    register_window_operation_methods(window_class);
    register_activation_methods(window_class);
    register_position_size_methods(window_class);
    register_window_state_methods(window_class);
    register_window_geometry_methods(window_class);
    register_hit_testing_methods(window_class);
    register_window_relation_methods(window_class);
    register_mouse_capture_primitives();
    register_window_port_methods(window_class);
    register_invalidation_methods(window_class);
    register_window_font_methods(window_class);
    register_offscreen_chain_methods(window_class);
    register_window_appearance_methods(window_class);
    register_painting_methods(window_class);
    register_show_hide_methods(window_class);
    register_window_destroy_methods(window_class);
}

}  // namespace tolvar
