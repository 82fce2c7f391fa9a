#include "system/file_types.h"

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "system/database_format.h"
#include "system/databases.h"
#include "system/reference_numbers.h"
#include "system/resource_format.h"
#include "system/resource_manager.h"

namespace tolvar {

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

void type_from_extension(const char* path, char* out) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path, drive, dir, name, ext);
    char e[4] = {0, 0, 0, 0};  // the first three letters after the dot
    for (int i = 0; i < 3 && ext[0] == '.' && ext[i + 1]; ++i) e[i] = lower_ascii(ext[i + 1]);
    const char* type = "TEXT";
    if (e[0] == 'p' && e[1] == 'i') type = "PICT";
    else if ((e[0] == 'm' && e[1] == 'v') || (e[0] == 'm' && e[1] == 'o' && e[2] == 'v')) type = "MooV";
    std::memcpy(out, type, 5);
}

// The four bytes at offset in the resource file at path, open or openable;
// false for any other file.
bool read_resource_code(const char* path, uint32_t offset, char* out) {
    ResFileProbe probe = probe_res_file(path);
    if (probe.refnum <= 0) return false;
    bool read = os_file_read_at(refnum_file(probe.refnum), offset, out, 4);
    end_probe(probe);
    if (!read) std::memset(out, 0, 4);
    out[4] = 0;
    return true;
}

bool write_resource_code(const char* path, uint32_t offset, const char* code) {
    ResFileProbe probe = probe_res_file(path);
    if (probe.refnum <= 0) return false;
    OsFile* file = refnum_file(probe.refnum);
    if (file->writable) os_file_write_at(file, offset, code, 4);
    end_probe(probe);
    return true;
}

// The same in a record database file; a database that cannot be opened
// raises.
bool read_database_code(const char* path, uint32_t offset, char* out) {
    if (!is_database_file(path)) return false;
    OsFile* file = os_file_open(path, false, false);
    if (!file) raise_error_message("The file %s could not be open", path);
    bool read = os_file_read_at(file, offset, out, 4);
    os_file_close(file);
    if (!read) std::memset(out, 0, 4);
    out[4] = 0;
    return true;
}

bool write_database_code(const char* path, uint32_t offset, const char* code) {
    if (!is_database_file(path)) return false;
    OsFile* file = os_file_open(path, true, false);
    if (!file) raise_error_message("The file %s could not be open", path);
    os_file_write_at(file, offset, code, 4);
    os_file_close(file);
    return true;
}

}  // namespace

void get_file_type(const char* path, char* out) {
    if (!read_resource_code(path, rsrc::FILE_TYPE, out) && !read_database_code(path, dbf::FILE_TYPE, out))
        type_from_extension(path, out);
}

void get_file_creator(const char* path, char* out) {
    if (!read_resource_code(path, rsrc::FILE_CREATOR, out) && !read_database_code(path, dbf::FILE_CREATOR, out))
        std::memcpy(out, "????", 5);
}

void set_file_type(const char* path, const char* code) {
    if (!write_resource_code(path, rsrc::FILE_TYPE, code)) write_database_code(path, dbf::FILE_TYPE, code);
}

void set_file_creator(const char* path, const char* code) {
    if (!write_resource_code(path, rsrc::FILE_CREATOR, code)) write_database_code(path, dbf::FILE_CREATOR, code);
}

}  // namespace tolvar
