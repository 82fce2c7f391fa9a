// Pathnames: nil (nothing), a string (a native path or one component), a
// symbol standing for its value, or a nested list of pathnames. They turn
// into native Windows paths of at most 255 characters and back.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

constexpr uint32_t MAX_OS_PATH = 255;

// The native path of a pathname, in one static buffer of 256 bytes that the
// next conversion overwrites. Components are joined with backslashes; a
// final backslash is dropped unless a colon precedes it. Error 2 for a value
// that is no pathname, a symbol whose value is a symbol, a pathname nested
// or chained too deep, or a path over 255 characters; error 6 for an unbound
// symbol. Allocates nothing.
const char* pathname_to_os_path(Value pathname);
// The same path as a counted string, made in place in the same buffer.
uint8_t* pathname_to_os_string(Value pathname);
// A flat list of new strings: the volume when the path has one ("C:"), then
// each component. path must not lie in the heap.
Value os_path_to_pathname(const char* path);
// Same value, or the same native path ignoring letter case (accents count);
// never when either is nil.
bool pathname_equal(Value a, Value b);
// Native paths compared as the file system does: letter case folded
// (Windows Latin-1 letters too), accents significant.
bool os_paths_equal(const char* a, const char* b);

// The natives of the pathname primitives.
Value make_pathname(Value pathname);               // (volume (directories...) name)
Value pathname_name(Value pathname);
Value pathname_directory(Value pathname);
Value pathname_volume(Value pathname);
bool pathname_inclusion(Value directory, Value pathname);
Value dir_files(Value directory, Value pattern);   // names of the plain files
Value dir_subdirs(Value directory);                // names of the subdirectories
Value find_preference_folder();                    // the Windows directory

// Defines tolvar-dir, appl-dir and system-dir (a bound name keeps its value).
void define_directory_globals();

}  // namespace tolvar
