// The styled text module: the model's methods of obj-text (attributes,
// pictures, the style resource and styled text, undo, and the primitive
// dispose-undo) and the hook selectors the model sends or reads, interned
// with no value so that the image's own definitions win. It runs after
// the text objects module, which made the class.
#include "core/eval.h"
#include "core/rooted_value.h"
#include "core/symbols.h"
#include "text/modules.h"
#include "text/text_methods.h"

namespace tolvar {

void styled_text_module_init() {
    static const char* const selectors[] = {
        "set-dirty",      "init-header", "print-header", "print-footer",        "finalize-print",
        "Font-Alist",     "save-undo",   "close-linked-object", "set-linked-object-position",
        "get-linked-object-center", "get-size-x", "get-size-y",
    };
    for (const char* name : selectors) define_global(name, no_value);
    RootedValue text(symbol_value(define_global("obj-text", no_value)));
    register_text_attribute_methods(text);
    register_text_exchange_methods(text);
    register_text_undo_methods(text);
}

}  // namespace tolvar
