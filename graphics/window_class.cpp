#include "graphics/window_class.h"

#include "core/errors.h"
#include "core/symbols.h"

namespace tolvar {

Value window_class() {
    Value symbol = define_global("obj-window", no_value);
    Value klass = symbol_global_value(symbol);
    if (tag_of(klass) != T_CLASS) raise_error(ERR_TYPE, symbol);
    return klass;
}

}  // namespace tolvar
