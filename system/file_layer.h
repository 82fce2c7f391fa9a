// The file layer: every file the system reads or writes goes through an
// OsFile. Failures answer none, 0, -1 or false and leave the run-time error
// number (errno, POSIX numbering) set from the platform's own reason.
#pragma once

#include <cstdint>
#include <string>

namespace tolvar {

// An open file. A language value of pointer kind file holds its address.
struct OsFile {
    void* handle;      // the platform's file handle
    uint8_t writable;  // non-zero when opened for writing
};

// Paths are native C paths of at most 255 characters.
// With create the file is made anew, an existing one emptied; without it the
// file must exist. Asking to write on a CD-ROM drive answers none.
OsFile* os_file_open(const char* path, bool write, bool create);
// A new file, for reading and writing; none when the path exists (EEXIST).
// A deletable one may be deleted by its name while it is open (it goes when
// its last handle closes).
OsFile* os_file_create_new(const char* path, bool deletable = false);
// Opens an existing file for reading, sharing reading, writing and deleting:
// while it is open nobody can open the file exclusively, and its name still
// names this file (a deletion by the name waits for the last handle).
OsFile* os_file_hold(const char* path);
bool os_file_exists(const char* path);  // an existing file, not a directory
bool os_dir_exists(const char* path);
int os_file_delete(const char* path);   // 0, or the run-time error number
bool is_cdrom_path(const char* path);
// True when nobody else has the file open (it opens for reading and writing
// with no sharing) and it is not on a CD-ROM.
bool file_opens_exclusively(const char* path);

// Releases the block whether or not the platform closed the file.
bool os_file_close(OsFile* file);

// Closes a file when the scope is left, unless it was taken back first.
class FileCloser {
public:
    explicit FileCloser(OsFile* file) : file_(file) {}
    ~FileCloser() {
        if (file_) os_file_close(file_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    OsFile* get() const { return file_; }
    OsFile* release() {
        OsFile* f = file_;
        file_ = nullptr;
        return f;
    }

private:
    OsFile* file_;
};

uint32_t os_file_read(OsFile* file, void* buffer, uint32_t count);        // bytes read, 0 on failure
uint32_t os_file_read_block(OsFile* file, void* buffer, uint32_t count);  // reads until count or the end
uint32_t os_file_write(OsFile* file, const void* buffer, uint32_t count); // bytes written
int32_t os_file_seek(OsFile* file, uint32_t position);                    // the new position, or -1
int32_t os_file_tell(OsFile* file);                                       // -1 on failure
int32_t os_file_size(OsFile* file);  // -1 on failure, and for files of 2 GB or more
bool os_file_set_eof(OsFile* file, uint32_t position);
// Answers once everything written to the file is on the disk.
bool os_file_flush(OsFile* file);

// Which file an open file is: its volume's serial number and its index on
// the volume. Two paths name one file when their identities are equal,
// whatever the spelling (letter case, short names, "..", links).
struct FileIdentity {
    uint32_t volume = 0;
    uint64_t index = 0;
    bool known() const { return volume != 0 || index != 0; }
    bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};
FileIdentity os_file_identity(OsFile* file);  // unknown when the platform gives none
// True when both paths name one existing file: by identity, or when the
// platform gives none, by their full long paths compared as the file
// system compares names.
bool os_paths_name_same_file(const char* a, const char* b);
// The full path with long names, so that every spelling of one path reads
// the same; the path as given when the platform cannot say.
std::string os_canonical_path(const char* path);

// Reads or writes count bytes at a position; false unless all of them were.
bool os_file_read_at(OsFile* file, uint32_t position, void* buffer, uint32_t count);
bool os_file_write_at(OsFile* file, uint32_t position, const void* buffer, uint32_t count);

// The POSIX number for a Win32 error code. Never 0: a failure whose code is
// 0 (or unknown) counts as an input/output error.
int posix_error_from_win32(uint32_t code);
// Sets errno from GetLastError after a failed platform call.
void note_platform_failure();

}  // namespace tolvar
