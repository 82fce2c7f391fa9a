// Macintosh file type and creator on a file system that has neither: a
// resource file keeps them at bytes 82 and 86 of its reserved area, a record
// database at bytes 20 and 16 of its header; any other file has a type
// derived from its extension and the creator "????".
#pragma once

namespace tolvar {

// out receives the four characters and a NUL.
void get_file_type(const char* path, char* out);
void get_file_creator(const char* path, char* out);
// Writes the four characters into a resource file opened for writing or a
// record database; for any other file nothing changes. A record database
// that cannot be opened raises.
void set_file_type(const char* path, const char* code);
void set_file_creator(const char* path, const char* code);

}  // namespace tolvar
