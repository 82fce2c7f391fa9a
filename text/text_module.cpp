// The text objects module: the classes obj-device and obj-text, made after
// obj-window, the symbols the text sends and reads, the clipboard format
// of styled text and the engine's methods.
#include "core/eval.h"
#include "core/memory.h"
#include "core/rooted_value.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "text/modules.h"
#include "text/text_clipboard.h"
#include "text/text_methods.h"
#include "text/text_object.h"
#include "text/text_symbols.h"

namespace tolvar {

void text_objects_module_init() {
    intern_text_symbols();
    register_style_edit_format();
    RootedValue device(make_language_class("obj-device", nullptr, nil));
    RootedValue window(symbol_value(define_global("obj-window", no_value)));
    RootedValue parents(cons(window, nil));
    parents = cons(device, parents);
    RootedValue text(make_language_class("obj-text", reinterpret_cast<Factory>(text_factory), parents));
    register_text_buffer_methods(text);
    register_text_view_methods(text);
    register_text_geometry_methods(text);
    register_linked_object_methods(text);
}

}  // namespace tolvar
