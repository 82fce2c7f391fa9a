// The primitives of the file module.
#include "core/errors.h"
#include "core/registration.h"
#include "system/load.h"
#include "system/modules.h"

namespace tolvar {

static Value p_load(Value pathname) {
    load_file(pathname);
    return no_value;
}

static Value p_load_from_handle(Value handle, Value load_value) {
    if (tag_of(handle) != T_POINTER) raise_error(ERR_TYPE, handle);
    load_text_handle(cell_data_word(handle), load_value);
    return no_value;
}

void files_module_init() {
    register_subr1("load", p_load);
    register_subr2("load-from-handle", p_load_from_handle);
}

}  // namespace tolvar
