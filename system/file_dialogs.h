// The open-file, save-file and folder dialogs through which an image asks
// the user for a file or a directory.
#pragma once

namespace tolvar {

namespace seam {
// The dialog calls: GetOpenFileNameA and GetSaveFileNameA on the standard
// file block's OPENFILENAMEA record, and the folder dialog
// (SHBrowseForFolderA on its BROWSEINFOA, then SHGetPathFromIDListA into
// path, MAX_PATH bytes). Each answers false when nothing was chosen.
extern bool (*open_file_dialog)(void* open_file_name);
extern bool (*save_file_dialog)(void* open_file_name);
extern bool (*folder_dialog)(void* browse_info, char* path);
}  // namespace seam

constexpr int ALERT_WRONG_FILE_TYPE = 5300;

// tolvar-choose-file, tolvar-choose-new-file, tolvar-choose-directory and
// set-open-directory, in that order.
void register_file_dialog_primitives();

}  // namespace tolvar
