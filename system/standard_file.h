// The state the standard file dialogs share: one locked global block that
// lives for the whole run, and the last directory, remembered from run to
// run as LastDir in section KQ of TOLVAR.INI.
#pragma once

namespace tolvar {

struct StandardFileBlock;
extern StandardFileBlock* standard_file;

// Allocates the block, fills its OPENFILENAME for the frame window (an
// HWND), and sets the initial directory: the system directory, or the
// LastDir of section KQ of TOLVAR.INI when present.
void init_standard_file_block(void* frame);
void free_standard_file_block();
// Makes the block for the current frame window when start-up has not; false
// when it cannot be had.
bool ensure_standard_file_block();

// The directory the next file dialog starts in ("" without the block).
const char* standard_file_directory();
// Sets it (cut at 255 characters); TOLVAR.INI is not written.
void set_standard_file_directory(const char* directory);

// The block's OPENFILENAMEA record and its 256-byte file name buffer.
void* standard_file_dialog();
char* standard_file_name();

// The last directory := the chosen path in the file name buffer up to its
// last backslash, then written to TOLVAR.INI. A path without a backslash
// changes nothing.
void save_last_dir();

}  // namespace tolvar
