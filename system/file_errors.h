// File failures as language errors, and the file operations that raise
// instead of answering a failure.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "system/file_layer.h"

namespace tolvar {

// Raise the language error for a run-time error number (errno) or a
// Macintosh result code; return when the number is 0.
void raise_os_file_error(Value culprit, int number);
void raise_mac_file_error(Value culprit, int mac_error);
// Error 47: the operation does not exist on this platform.
[[noreturn]] void mac_fs_unsupported();

// Mode 0 reads; 1 reads and writes, else only reads; any other mode reads
// and writes only.
OsFile* open_file_by_pathname(Value pathname, int mode, bool create);
void os_file_close_checked(OsFile* file);
int32_t os_file_tell_checked(OsFile* file);
void os_file_seek_checked(OsFile* file, uint32_t position);
void os_file_write_checked(OsFile* file, const void* buffer, uint32_t count);  // error 46 when short
int32_t os_file_size_checked(OsFile* file);

}  // namespace tolvar
