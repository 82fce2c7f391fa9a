// Modal alerts: a dialog resource of the program with the texts ^0..^3
// substituted into its controls.
#pragma once

#include <cstdint>

namespace tolvar {

// Four counted strings (length byte, then characters); null gives an empty
// parameter. They stay until set again.
void set_dialog_params(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3);
const char* dialog_param(int k);

// Runs the dialog resource and answers the id of the control that ended it,
// 0 when it was closed, 0xFFFF when it could not be opened. Meanwhile the
// frame's owned windows are disabled and activations leave the window
// trees as they are (activation_enabled, put back after: dialogs nest).
uint16_t modal_dialog(int resource_id, int unused = 0);

// Replaces the markers ^0..^3 of a control text in place; the text stays
// below 1024 bytes (a marker whose replacement would not fit stays).
void substitute_dialog_params(char* text);

}  // namespace tolvar
