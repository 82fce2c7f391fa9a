#include "ui/events/modal_dialog.h"

#include <windows.h>

#include <cstring>

#include "core/host.h"
#include "core/seams.h"
#include "core/send.h"
#include "ui/window/activation.h"

namespace tolvar {

constexpr size_t PARAM_BYTES = 256;
constexpr size_t TEXT_BYTES = 1024;

static char params[4][PARAM_BYTES];

void set_dialog_params(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3) {
    const uint8_t* given[4] = {p0, p1, p2, p3};
    for (int k = 0; k < 4; ++k) {
        size_t n = given[k] ? given[k][0] : 0;
        if (n) std::memcpy(params[k], given[k] + 1, n);
        params[k][n] = 0;
    }
}

const char* dialog_param(int k) { return (k >= 0 && k < 4) ? params[k] : ""; }

// The marker at `at` replaced when the text stays under the buffer's
// size; the search goes on after the replacement, or after the marker
// that stays.
static char* replace_text_marker(char* text, char* at, const char* replacement, size_t& length) {
    size_t n = std::strlen(replacement);
    if (length - 2 + n >= TEXT_BYTES) return at + 2;
    std::memmove(at + n, at + 2, length - static_cast<size_t>(at - text) - 2 + 1);
    std::memcpy(at, replacement, n);
    length = length - 2 + n;
    return at + n;
}

void substitute_dialog_params(char* text) {
    size_t length = std::strlen(text);
    for (int k = 0; k < 4; ++k) {
        const char marker[3] = {'^', static_cast<char>('0' + k), 0};
        char* at = text;
        while (static_cast<size_t>(at - text) < length && (at = std::strstr(at, marker)) != nullptr) {
            at = replace_text_marker(text, at, params[k], length);
        }
    }
}

static INT_PTR dialog_message(HWND dialog, UINT message, WPARAM wparam) {
    switch (message) {
    case WM_INITDIALOG:
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            int id = GetDlgCtrlID(child);
            if (id == 0) continue;
            char text[TEXT_BYTES];
            GetDlgItemTextA(dialog, id, text, TEXT_BYTES);
            substitute_dialog_params(text);
            SetDlgItemTextA(dialog, id, text);
        }
        return TRUE;
    case WM_COMMAND: EndDialog(dialog, static_cast<INT_PTR>(wparam)); return TRUE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_DESTROY: return TRUE;
    default: return FALSE;
    }
}

static INT_PTR CALLBACK modal_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    return callback_entry<INT_PTR>(FALSE, [&] { return dialog_message(dialog, message, wparam); });
}

static void enable_owned_windows(bool enable) {
    HWND frame = static_cast<HWND>(frame_window);
    if (!frame) return;
    for (HWND w = GetWindow(frame, GW_HWNDPREV); w && GetWindow(w, GW_OWNER) == frame; w = GetWindow(w, GW_HWNDPREV)) {
        EnableWindow(w, enable);
    }
}

uint16_t modal_dialog(int resource_id, int) {
    if (seam::modal_alert) {
        const char* texts[4] = {params[0], params[1], params[2], params[3]};
        return static_cast<uint16_t>(seam::modal_alert(resource_id, texts));
    }
    // The window trees stay as they are while the dialog runs, though
    // Windows activates and deactivates the windows around it.
    bool activations = activation_enabled;
    enable_owned_windows(false);
    activation_enabled = false;
    INT_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(app_instance), MAKEINTRESOURCEA(resource_id),
                                     static_cast<HWND>(frame_window), modal_dialog_proc, 0);
    activation_enabled = activations;
    enable_owned_windows(true);
    return static_cast<uint16_t>(result == -1 ? 0xFFFF : result);
}

}  // namespace tolvar
