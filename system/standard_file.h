// The state the standard file dialogs share: one locked global block that
// lives for the whole run.
#pragma once

namespace tolvar {

struct StandardFileBlock;
extern StandardFileBlock* standard_file;

// Allocates the block, fills its OPENFILENAME for the frame window (an
// HWND), and sets the initial directory: the system directory, or the
// LastDir of section KQ of TOLVAR.INI when present.
void init_standard_file_block(void* frame);
void free_standard_file_block();

}  // namespace tolvar
