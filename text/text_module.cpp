// The text objects module: the classes obj-device and obj-text, made after
// obj-window, and the symbols the text sends and reads.
#include "core/eval.h"
#include "core/memory.h"
#include "core/rooted_value.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "text/modules.h"
#include "text/text_object.h"
#include "text/text_symbols.h"

namespace tolvar {

void text_objects_module_init() {
    intern_text_symbols();
    RootedValue device(make_language_class("obj-device", nullptr, nil));
    RootedValue window(symbol_value(define_global("obj-window", no_value)));
    RootedValue parents(cons(window, nil));
    parents = cons(device, parents);
    make_language_class("obj-text", reinterpret_cast<Factory>(text_factory), parents);
}

}  // namespace tolvar
