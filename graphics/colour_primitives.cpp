// The colours module: the fore and back colour methods of windows, the
// display depth, the colour dialog, Background-Color, and the application
// palette made at start.
#include <windows.h>
#include <commdlg.h>

#include "core/current_object.h"
#include "core/host.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "graphics/colours.h"
#include "graphics/graphic_object.h"
#include "graphics/palette.h"
#include "graphics/seams.h"
#include "graphics/window_class.h"
#include "library/classes.h"

namespace tolvar {

static Value m_set_fore_color(Value colour) {
    port_of(self)->RGBForeColor(value_to_rgb_color(colour));
    return no_value;
}

static Value m_set_back_color(Value colour) {
    port_of(self)->RGBBackColor(value_to_rgb_color(colour));
    return no_value;
}

static Value m_get_fore_color() { return rgb_color_to_value(port_of(self)->GetForeColor()); }
static Value m_get_back_color() { return rgb_color_to_value(port_of(self)->GetBackColor()); }

static Value p_get_depth() {
    HDC dc = get_display_dc();
    DisplayFacts display;
    seam::read_display(dc, display);
    release_display_dc(dc);
    return make_fixnum(display.bits_per_pixel);
}

static Value p_has_depth(Value) { return nil; }
static Value p_set_depth(Value) { return no_value; }

// Answers the chosen colour, or the initial one when the dialog is
// cancelled, each 8-bit channel c as c * 256.
static Value p_choose_color(Value, Value, Value initial) {
    COLORREF custom[16];
    for (COLORREF& c : custom) c = RGB(255, 255, 255);
    COLORREF start = initial == nil ? 0 : rgb_high_bytes(value_to_rgb_color(initial));
    CHOOSECOLORA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = static_cast<HWND>(frame_window);
    request.rgbResult = start;
    request.lpCustColors = custom;
    request.Flags = CC_RGBINIT | CC_FULLOPEN;
    COLORREF chosen = seam::choose_color(&request) ? request.rgbResult : start;
    return rgb_color_to_value(RGBColor{static_cast<uint16_t>(GetRValue(chosen) << 8),
                                       static_cast<uint16_t>(GetGValue(chosen) << 8),
                                       static_cast<uint16_t>(GetBValue(chosen) << 8)});
}

void colours_module_init() {
    init_application_palette();
    if (Value window = window_class(); window != nil) {
        register_method1(window, "set-fore-color", m_set_fore_color);
        register_method1(window, "set-back-color", m_set_back_color);
        register_method0(window, "get-fore-color", m_get_fore_color);
        register_method0(window, "get-back-color", m_get_back_color);
    }
    register_subr0("get-depth", p_get_depth);
    register_subr1("has-depth", p_has_depth);
    register_subr1("set-depth", p_set_depth);
    register_subr3("tolvar-choose-color", p_choose_color);
    define_global("Background-Color", rgb_color_to_value(colorref_to_rgb_color(GetSysColor(COLOR_BTNFACE))));
}

}  // namespace tolvar
