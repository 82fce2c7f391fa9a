// Inside the file module: the argument rules its primitives share, and the
// natives that file_primitives.cpp registers from the other files of the
// module.
#pragma once

#include <string>

#include "core/value.h"
#include "system/file_layer.h"

namespace tolvar {

// A file value that is open: a pointer of kind file whose address word is
// not 0; anything else raises error 2 with the value.
OsFile* file_argument(Value v);
// The native path of a pathname, copied out of the buffer that the next
// conversion overwrites.
std::string path_argument(Value pathname);

// file_attribute_primitives.cpp
Value p_file_creation_time(Value pathname);
Value p_file_set_creation_time(Value pathname, Value seconds);
Value p_file_modification_time(Value pathname);
Value p_file_set_modification_time(Value pathname, Value seconds);
Value p_create_dir(Value pathname);
Value p_remove_empty_dir(Value pathname);
Value p_file_remove(Value pathname, Value ignore_errors);
Value p_file_rename(Value pathname, Value new_name);
Value p_file_get_type(Value pathname);
Value p_file_get_creator(Value pathname);
Value p_file_get_visible(Value pathname);
Value p_file_get_locked(Value pathname);
Value p_file_set_type(Value pathname, Value type);
Value p_file_set_creator(Value pathname, Value creator);
Value p_file_set_visible(Value pathname, Value flag);
Value p_file_set_locked(Value pathname, Value flag);
Value p_volume_space(Value volume);
Value p_volume_lock(Value volume);
Value p_erasable(Value pathname);
Value p_get_finder_info(Value pathname, Value block);
Value p_set_finder_info(Value pathname, Value block);
Value p_copy_file_info(Value source, Value destination);
Value p_get_file_info(Value pathname);
Value p_set_file_info(Value pathname, Value block);
Value p_dispose_file_info(Value block);

// file_copy.cpp
Value p_copy_file(Value source, Value destination, Value progress);

// Free space in units of 1,024 bytes from the platform's counts, in 64
// bits, at most 4,294,967,295.
uint32_t volume_space_kilobytes(uint64_t free_clusters, uint64_t sectors_per_cluster, uint64_t bytes_per_sector);
// Copies type, creator and the three times from one file to another
// (paths); a source that cannot be opened raises with the source value,
// every other failure with the destination value.
void copy_file_info(const std::string& source, const std::string& destination, Value source_value,
                    Value destination_value);

}  // namespace tolvar
