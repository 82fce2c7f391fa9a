// Macintosh file type and creator on a file system that has neither: a
// resource file keeps them at bytes 82 and 86 of its reserved area; any
// other file has a type derived from its extension and the creator "????".
#pragma once

namespace tolvar {

// out receives the four characters and a NUL.
void get_file_type(const char* path, char* out);
void get_file_creator(const char* path, char* out);
// Writes the four characters into a resource file opened for writing; for
// any other file nothing changes.
void set_file_type(const char* path, const char* code);
void set_file_creator(const char* path, const char* code);

}  // namespace tolvar
