#include "ui/events/internal_error.h"

#include "core/format_arguments.h"
#include "core/host.h"
#include "core/seams.h"
#include "core/strings.h"
#include "ui/events/modal_dialog.h"

namespace tolvar {

constexpr int INTERNAL_ERROR_ALERT = 5500;
constexpr int DETAILS_ALERT = 6100;
constexpr int BUTTON_QUIT = 2;
constexpr int BUTTON_DETAILS = 3;

void internal_error_alert(const char* format, ...) {
    char message[256];
    FORMAT_ARGUMENTS_INTO(message, format);
    const uint8_t empty[1] = {0};
    set_dialog_params(reinterpret_cast<const uint8_t*>(c2pstr(message)), empty, empty, empty);
    int button = modal_dialog(INTERNAL_ERROR_ALERT + language, 0);
    if (button == BUTTON_DETAILS) button = modal_dialog(DETAILS_ALERT + language, 0);
    if (button == BUTTON_QUIT) seam::quit();
}

}  // namespace tolvar
