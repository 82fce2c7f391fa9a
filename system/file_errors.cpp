#include "system/file_errors.h"

#include <cerrno>

#include "core/errors.h"
#include "system/pathnames.h"

namespace tolvar {

void raise_os_file_error(Value culprit, int number) {
    errno = 0;
    switch (number) {
    case 0: return;
    case ENOENT: raise_error(ERR_FILE_NOT_FOUND, culprit);
    case EEXIST: raise_error(ERR_FILE_EXISTS, culprit);
    case EMFILE: raise_error(ERR_TOO_MANY_FILES, nil);
    case ENOSPC: raise_error(ERR_DISK_FULL, culprit);
    default: raise_error(ERR_FILE_SYSTEM, long_to_value(number));
    }
}

void raise_mac_file_error(Value culprit, int mac_error) {
    switch (mac_error) {
    case 0: return;
    case -49:
    case -47: raise_error(ERR_FILE_BUSY, culprit);
    case -48: raise_error(ERR_FILE_EXISTS, culprit);
    case -46:
    case -44:
    case -35: raise_error(ERR_VOLUME_LOCKED, culprit);
    case -43: raise_error(ERR_FILE_NOT_FOUND, culprit);
    case -34:
    case -33: raise_error(ERR_DISK_FULL, culprit);
    default: raise_error(ERR_FILE_SYSTEM, long_to_value(mac_error));
    }
}

void mac_fs_unsupported() { raise_error(ERR_NOT_AVAILABLE, nil); }

static int failure_number() { return errno != 0 ? errno : -1; }

OsFile* open_file_by_pathname(Value pathname, int mode, bool create) {
    const char* path = pathname_to_os_path(pathname);
    errno = 0;
    OsFile* file = os_file_open(path, mode != 0, create);
    if (!file && mode == 1) file = os_file_open(path, false, create);
    if (!file) raise_os_file_error(pathname, failure_number());
    return file;
}

void os_file_close_checked(OsFile* file) {
    errno = 0;
    if (!os_file_close(file)) raise_os_file_error(nil, errno);
}

int32_t os_file_tell_checked(OsFile* file) {
    errno = 0;
    int32_t at = os_file_tell(file);
    if (at < 0) raise_os_file_error(nil, errno);
    return at;
}

void os_file_seek_checked(OsFile* file, uint32_t position) {
    errno = 0;
    if (os_file_seek(file, position) != static_cast<int32_t>(position)) raise_os_file_error(nil, failure_number());
}

void os_file_write_checked(OsFile* file, const void* buffer, uint32_t count) {
    if (os_file_write(file, buffer, count) < count) raise_error(ERR_DISK_FULL, nil);
}

int32_t os_file_size_checked(OsFile* file) {
    errno = 0;
    int32_t size = os_file_size(file);
    if (size < 0) raise_os_file_error(nil, failure_number());
    return size;
}

}  // namespace tolvar
