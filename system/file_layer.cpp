#include "system/file_layer.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "core/seams.h"

namespace tolvar {

int posix_error_from_win32(uint32_t code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NO_MORE_FILES:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    default: return EIO;
    }
}

void note_platform_failure() { errno = posix_error_from_win32(GetLastError()); }

static HANDLE handle_of(OsFile* file) { return static_cast<HANDLE>(file->handle); }

OsFile* os_file_open(const char* path, bool write, bool create) {
    if (write && is_cdrom_path(path)) {
        errno = EROFS;
        return nullptr;
    }
    DWORD access = GENERIC_READ | (write ? GENERIC_WRITE : 0);
    // An existing file is emptied rather than replaced, so that it keeps its
    // attributes (CREATE_ALWAYS refuses hidden files).
    HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        note_platform_failure();
        return nullptr;
    }
    if (create && (SetFilePointer(h, 0, nullptr, FILE_BEGIN) != 0 || !SetEndOfFile(h))) {
        note_platform_failure();
        CloseHandle(h);
        return nullptr;
    }
    OsFile* file = new (std::nothrow) OsFile{h, static_cast<uint8_t>(write ? 1 : 0)};
    if (!file) {
        CloseHandle(h);
        errno = ENOMEM;
    }
    return file;
}

OsFile* os_file_create_new(const char* path, bool deletable) {
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (deletable ? FILE_SHARE_DELETE : 0);
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        note_platform_failure();
        return nullptr;
    }
    OsFile* file = new (std::nothrow) OsFile{h, 1};
    if (!file) {
        CloseHandle(h);
        DeleteFileA(path);
        errno = ENOMEM;
    }
    return file;
}

OsFile* os_file_hold(const char* path) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        note_platform_failure();
        return nullptr;
    }
    OsFile* file = new (std::nothrow) OsFile{h, 0};
    if (!file) {
        CloseHandle(h);
        errno = ENOMEM;
    }
    return file;
}

static DWORD attributes_of(const char* path) { return GetFileAttributesA(path); }

bool os_file_exists(const char* path) {
    DWORD a = attributes_of(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool os_dir_exists(const char* path) {
    DWORD a = attributes_of(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int os_file_delete(const char* path) {
    if (DeleteFileA(path)) return 0;
    note_platform_failure();
    return errno;
}

bool is_cdrom_path(const char* path) {
    char root[260];
    size_t n = strnlen(path, 255);
    const char* colon = static_cast<const char*>(std::memchr(path, ':', n));
    if (colon) n = static_cast<size_t>(colon - path);
    std::memcpy(root, path, n);
    std::memcpy(root + n, ":\\", 3);
    return GetDriveTypeA(root) == DRIVE_CDROM;
}

bool file_opens_exclusively(const char* path) {
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return !is_cdrom_path(path);
}

bool os_file_close(OsFile* file) {
    if (!file) return false;
    bool closed = CloseHandle(handle_of(file)) != 0;
    if (!closed) note_platform_failure();
    delete file;
    return closed;
}

uint32_t os_file_read(OsFile* file, void* buffer, uint32_t count) {
    DWORD got = 0;
    if (!ReadFile(handle_of(file), buffer, count, &got, nullptr)) {
        note_platform_failure();
        return 0;
    }
    return got;
}

uint32_t os_file_read_block(OsFile* file, void* buffer, uint32_t count) {
    uint8_t* at = static_cast<uint8_t*>(buffer);
    uint32_t total = 0;
    while (total < count) {
        uint32_t got = os_file_read(file, at + total, count - total);
        if (got == 0) break;
        total += got;
    }
    return total;
}

uint32_t os_file_write(OsFile* file, const void* buffer, uint32_t count) {
    SetLastError(0);
    uint32_t written = seam::file_write(file->handle, buffer, count);
    if (written < count) {
        // A short write that the platform calls a success means the disk is full.
        DWORD code = GetLastError();
        errno = code == 0 ? ENOSPC : posix_error_from_win32(code);
    }
    return written;
}

int32_t os_file_seek(OsFile* file, uint32_t position) {
    if (position > 0x7FFFFFFF) {
        errno = EINVAL;
        return -1;
    }
    DWORD at = SetFilePointer(handle_of(file), static_cast<LONG>(position), nullptr, FILE_BEGIN);
    if (at == INVALID_SET_FILE_POINTER) {
        note_platform_failure();
        return -1;
    }
    return static_cast<int32_t>(at);
}

int32_t os_file_tell(OsFile* file) {
    DWORD at = SetFilePointer(handle_of(file), 0, nullptr, FILE_CURRENT);
    if (at == INVALID_SET_FILE_POINTER) {
        note_platform_failure();
        return -1;
    }
    return static_cast<int32_t>(at);
}

int32_t os_file_size(OsFile* file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_of(file), &size)) {
        note_platform_failure();
        return -1;
    }
    if (size.QuadPart > 0x7FFFFFFF) {
        errno = EFBIG;
        return -1;
    }
    return static_cast<int32_t>(size.QuadPart);
}

bool os_file_set_eof(OsFile* file, uint32_t position) {
    if (os_file_seek(file, position) != static_cast<int32_t>(position)) return false;
    SetLastError(0);
    if (seam::file_set_end(file->handle)) return true;
    note_platform_failure();
    return false;
}

bool os_file_flush(OsFile* file) {
    SetLastError(0);
    if (seam::file_flush(file->handle)) return true;
    note_platform_failure();
    return false;
}

FileIdentity os_file_identity(OsFile* file) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!file || !GetFileInformationByHandle(handle_of(file), &info)) return {};
    return {info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::string os_canonical_path(const char* path) {
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return path;
    char long_path[MAX_PATH * 2];
    DWORD m = GetLongPathNameA(full, long_path, sizeof long_path);
    if (m == 0 || m >= sizeof long_path) return full;
    return long_path;
}

// Opened for nothing but its identity: no access, every kind of sharing.
static FileIdentity path_identity(const char* path) {
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    OsFile probe{h, 0};
    FileIdentity identity = os_file_identity(&probe);
    CloseHandle(h);
    return identity;
}

bool os_paths_name_same_file(const char* a, const char* b) {
    if (!os_file_exists(a) || !os_file_exists(b)) return false;
    FileIdentity ia = path_identity(a), ib = path_identity(b);
    if (ia.known() && ib.known()) return ia == ib;
    std::string ca = os_canonical_path(a), cb = os_canonical_path(b);
    return ca.size() == cb.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, ca.data(), static_cast<int>(ca.size()),
                                                    cb.data(), static_cast<int>(cb.size())) == CSTR_EQUAL;
}

bool os_file_read_at(OsFile* file, uint32_t position, void* buffer, uint32_t count) {
    if (os_file_seek(file, position) != static_cast<int32_t>(position)) return false;
    return os_file_read_block(file, buffer, count) == count;
}

bool os_file_write_at(OsFile* file, uint32_t position, const void* buffer, uint32_t count) {
    if (os_file_seek(file, position) != static_cast<int32_t>(position)) return false;
    return os_file_write(file, buffer, count) == count;
}

}  // namespace tolvar
