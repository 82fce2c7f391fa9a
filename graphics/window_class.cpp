#include "graphics/window_class.h"

#include "core/symbols.h"

namespace tolvar {

Value window_class() {
    Value klass = symbol_global_value(define_global("obj-window", no_value));
    return tag_of(klass) == T_CLASS ? klass : nil;
}

}  // namespace tolvar
