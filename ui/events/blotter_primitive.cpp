// get-blotter: the desktop window's language object, nil before the
// blotter is opened.
#include "core/registration.h"
#include "ui/modules.h"
#include "ui/window/window_tree.h"

namespace tolvar {

static Value p_get_blotter() { return window_language_object(blotter_window); }

void blotter_module_init() { register_subr0("get-blotter", p_get_blotter); }

}  // namespace tolvar
