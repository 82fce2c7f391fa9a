// Record databases: files of typed, numbered records that images open into
// a chain of maps, newest first, and change in memory until they are
// written back. What the rest of the system asks of them.
#pragma once

namespace tolvar {

// Whether the file at the native path is a record database: not a resource
// file, and a header that fits the file's size. Opens nothing for good.
bool is_database_file(const char* path);

// Closes every open database, each written back (or compacted) first, each
// on its own: a failure is reported and that database closed with its file
// as it was, and the others are closed still.
void close_all_databases();

}  // namespace tolvar
