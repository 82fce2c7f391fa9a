// The fonts module: the global Fonts, the faces installed on the screen,
// and the font dialog. The font methods of windows belong to the window
// system, which measures in their ports.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <set>
#include <string>

#include "core/buffer_pointer.h"
#include "core/host.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/modules.h"
#include "graphics/palette.h"
#include "graphics/seams.h"
#include "library/sort.h"

namespace tolvar {

static int CALLBACK collect_face(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM faces) {
    reinterpret_cast<std::set<std::string>*>(faces)->insert(font->lfFaceName);
    return 1;
}

// Every face once, in the order of string<?.
static Value installed_faces() {
    std::set<std::string> faces;
    HDC dc = get_display_dc();
    EnumFontsA(dc, nullptr, collect_face, reinterpret_cast<LPARAM>(&faces));
    release_display_dc(dc);
    RootedValue list(nil);
    for (const std::string& face : faces) {
        RootedValue name(make_string_from_c(face.c_str()));
        list = cons(name, list);
    }
    return sort_list(define_global("string<?", no_value), list, nil, nil);
}

// (choose-font logfont): the dialog starts from the record and, when a
// font is chosen, writes it back. A field left unset (an empty face, a
// weight or height of 0) is not offered and stays unset.
static_assert(sizeof(LOGFONTA) == 60);

static Value p_choose_font(Value record) {
    RootedValue buffer(record);
    LOGFONTA font;
    {
        BufferPointer bytes(buffer);
        std::memcpy(&font, bytes.through(sizeof font, buffer), sizeof font);
    }
    CHOOSEFONTA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = static_cast<HWND>(frame_window);
    request.lpLogFont = &font;
    request.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FORCEFONTEXIST;
    auto unset = [&](bool is_unset, DWORD flag) {
        if (is_unset) request.Flags = (request.Flags | flag) & ~DWORD{CF_FORCEFONTEXIST};
    };
    unset(font.lfFaceName[0] == 0, CF_NOFACESEL);
    unset(font.lfWeight == 0, CF_NOSTYLESEL);
    unset(font.lfHeight == 0, CF_NOSIZESEL);
    if (!seam::choose_font(&request)) {
        CommDlgExtendedError();
        return nil;
    }
    if (request.Flags & CF_NOFACESEL) std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    if (request.Flags & CF_NOSTYLESEL) font.lfWeight = 0;
    if (request.Flags & CF_NOSIZESEL) font.lfHeight = 0;
    // The dialog's loop may have run code that moved a string's characters:
    // the record is found again.
    BufferPointer bytes(buffer);
    std::memcpy(bytes.through(sizeof font, buffer), &font, sizeof font);
    return t_object;
}

void fonts_module_init() {
    RootedValue faces(installed_faces());
    define_global("Fonts", faces);
    register_subr1("choose-font", p_choose_font);
}

}  // namespace tolvar
