// get-dotmark: the user's decimal separator, from win.ini. The system's own
// decimal mark stays as it is; an image binds it with with-dot-mark when it
// wants the user's.
#include <windows.h>

#include "core/registration.h"
#include "system/modules.h"

namespace tolvar {

namespace {

// The separator's code as a signed byte: "." when win.ini has none, 0 when
// its entry is empty.
Value p_get_dotmark() {
    char mark[2] = {};
    GetPrivateProfileStringA("intl", "sDecimal", ".", mark, sizeof mark, "win.ini");
    return make_fixnum(static_cast<int8_t>(mark[0]));
}

}  // namespace

void decimal_mark_module_init() { register_subr_marked0("get-dotmark", p_get_dotmark); }

}  // namespace tolvar
