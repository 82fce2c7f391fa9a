// Making plain, resource and temporary files, and removing the temporary
// files ("tolvar%d.tmp" in the platform's temporary directory) that
// earlier runs left behind.
#pragma once

#include <string>

#include "core/value.h"
#include "system/file_layer.h"
#include "system/resource_format.h"

namespace tolvar {

// With nil as pathname, a new temporary file (the first free number). A
// resource file is made empty with the type and creator; a plain file is
// made or emptied. The file is hidden unless visible. Answers the pathname,
// or nil on failure when quiet (otherwise the failure raises).
Value create_file_or_temp(Value pathname, ResType creator, ResType type, bool resource_file, bool visible,
                          bool quiet);
// A new hidden temporary resource file of that type and creator, held: it
// stays open (hold) from its creation until the caller closes hold, so that
// no other program's start takes it for a stale one before the caller has
// opened it. "" with no hold, ResError saying why, when none can be made.
std::string create_held_temp_res_file(ResType creator, ResType type, OsFile*& hold);
// Deletes every temporary file of this program that nobody holds open.
void delete_stale_temp_files();

}  // namespace tolvar
