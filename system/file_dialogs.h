// The open-file, save-file and folder dialogs through which an image asks
// the user for a file or a directory.
#pragma once

namespace tolvar {

constexpr int ALERT_WRONG_FILE_TYPE = 5300;

// tolvar-choose-file, tolvar-choose-new-file, tolvar-choose-directory and
// set-open-directory, in that order.
void register_file_dialog_primitives();

}  // namespace tolvar
