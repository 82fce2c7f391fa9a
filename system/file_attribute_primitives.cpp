// The file primitives over a file's name rather than its bytes: times,
// attributes, type and creator, the info blocks, directories, removing and
// renaming, and volumes.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "core/buffer_pointer.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/registration.h"
#include "core/strings.h"
#include "system/file_errors.h"
#include "system/file_primitives.h"
#include "system/file_types.h"
#include "system/pathnames.h"

namespace tolvar {

namespace {

// Seconds since 1904 as the run-time counts them: seconds since 1970 (UTC)
// plus this, as an unsigned 32-bit number.
constexpr int64_t SECONDS_1904_TO_1970 = 2082826800;
constexpr int64_t FILETIME_1970 = 116444736000000000;  // 100 ns units from 1601 to 1970
constexpr int64_t FILETIME_SECOND = 10000000;

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// High 1 and low 0 give 4294967296.
uint64_t filetime_bits(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Drops the fraction of a second and moves to the 1904 count: the FILETIME of 1970 gives
// 2082826800. The cast keeps the low 32 bits, so the count starts again from 0 early in 2040.
uint32_t filetime_to_seconds(const FILETIME& t) {
    int64_t unix_seconds = (static_cast<int64_t>(filetime_bits(t)) - FILETIME_1970) / FILETIME_SECOND;
    return static_cast<uint32_t>(unix_seconds + SECONDS_1904_TO_1970);
}

// The inverse of filetime_to_seconds, in whole seconds. The sum is signed because counts below
// 2082826800 lie before 1970; even 0 gives a positive FILETIME, 95616468000000000.
FILETIME seconds_to_filetime(uint32_t seconds) {
    int64_t bits = (int64_t(seconds) - SECONDS_1904_TO_1970) * FILETIME_SECOND + FILETIME_1970;
    return {static_cast<DWORD>(bits), static_cast<DWORD>(uint64_t(bits) >> 32)};
}

// An integer, long or unsigned-long of seconds; a negative one raises 2.
uint32_t seconds_argument(Value v) {
    // An unsigned long is taken as its full 32-bit word. Counts above 2147483647 do not fit the
    // signed path below, so they have to come in this form.
    if (tag_of(v) == T_ULONG) return cell_data_word(v);
    int32_t n = value_to_long(v);
    if (n < 0) raise_error(ERR_TYPE, v);
    return static_cast<uint32_t>(n);
}

HANDLE platform_handle(OsFile* file) { return static_cast<HANDLE>(file->handle); }

enum class Which { CREATION, WRITE };

// Answers nil both when the file cannot be opened and when its times cannot be read; neither
// raises. FileCloser closes the file on each way out.
Value file_time(Value pathname, Which which) {
    std::string path = path_argument(pathname);
    FileCloser file(os_file_open(path.c_str(), false, false));
    if (!file.get()) return nil;
    FILETIME creation, access, write;
    if (!GetFileTime(platform_handle(file.get()), &creation, &access, &write)) return nil;
    return ulong_to_value(filetime_to_seconds(which == Which::CREATION ? creation : write));
}

// The seconds are converted before the file is opened, so a bad number raises without touching the
// file. A failed open answers nil.
Value set_file_time(Value pathname, Value seconds, Which which) {
    FILETIME t = seconds_to_filetime(seconds_argument(seconds));
    std::string path = path_argument(pathname);
    FileCloser file(os_file_open(path.c_str(), true, false));
    if (!file.get()) return nil;
    // A null pointer tells SetFileTime to leave that time as it is, so setting one of the times
    // does not disturb the others.
    bool set = which == Which::CREATION ? SetFileTime(platform_handle(file.get()), &t, nullptr, nullptr)
                                        : SetFileTime(platform_handle(file.get()), nullptr, nullptr, &t);
    return truth(set);
}

Value code_string(const char* code) { return make_string_from_c(code); }

// Sets or clears one attribute bit; nothing when the file has none.
void change_attribute(const std::string& path, DWORD bit, bool set) {
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return;
    DWORD changed = set ? (a | bit) : (a & ~bit);
    // Clearing the last bit leaves 0, but a file without attributes is described by
    // FILE_ATTRIBUTE_NORMAL. A file that was just hidden (0x2) thus becomes 0x80 when shown.
    if (changed == 0) changed = FILE_ATTRIBUTE_NORMAL;
    if (changed != a) SetFileAttributesA(path.c_str(), changed);
}

// known tells "the bit is clear" from "the attributes could not be read"; the answer is false in
// both cases.
bool has_attribute(const std::string& path, DWORD bit, bool& known) {
    DWORD a = GetFileAttributesA(path.c_str());
    known = a != INVALID_FILE_ATTRIBUTES;
    return known && (a & bit);
}

// The three platform times of an open file: creation, last access, last write.
struct FileTimes {
    FILETIME t[3];
};

void read_times(OsFile* file, FileTimes& times, Value culprit) {
    if (!GetFileTime(platform_handle(file), &times.t[0], &times.t[1], &times.t[2])) {
        // note_platform_failure comes before errno is read, so that the error raised is the one it
        // leaves there for the failed call.
        note_platform_failure();
        raise_os_file_error(culprit, errno);
    }
}

void write_times(OsFile* file, const FileTimes& times, Value culprit) {
    if (!SetFileTime(platform_handle(file), &times.t[0], &times.t[1], &times.t[2])) {
        note_platform_failure();
        raise_os_file_error(culprit, errno);
    }
}

// Opens a path, raising with the culprit on failure; mode as
// open_file_by_pathname.
OsFile* open_path(const std::string& path, int mode, Value culprit) {
    // Cleared first so that a code left by an earlier call is not reported for this one. If the
    // open fails without setting errno, EIO is raised.
    errno = 0;
    OsFile* file = os_file_open(path.c_str(), mode != 0, false);
    // Mode 1 falls back to opening with the flag false when the first try fails; mode 2 has no
    // such second try, and mode 0 starts with false.
    if (!file && mode == 1) file = os_file_open(path.c_str(), false, false);
    if (!file) raise_os_file_error(culprit, errno != 0 ? errno : EIO);
    return file;
}

// Byte offsets in the info block. The three 8-byte times start at 16 and end at 40, the block's
// size. The finder info calls use just the first 8 bytes, type and creator.
constexpr uint32_t INFO_TYPE = 0, INFO_CREATOR = 4, INFO_TIMES = 16, FILE_INFO_SIZE = 40;

}  // namespace

Value p_file_creation_time(Value pathname) { return file_time(pathname, Which::CREATION); }
Value p_file_modification_time(Value pathname) { return file_time(pathname, Which::WRITE); }
Value p_file_set_creation_time(Value pathname, Value seconds) { return set_file_time(pathname, seconds, Which::CREATION); }
Value p_file_set_modification_time(Value pathname, Value seconds) {
    return set_file_time(pathname, seconds, Which::WRITE);
}

Value p_create_dir(Value pathname) { return truth(CreateDirectoryA(pathname_to_os_path(pathname), nullptr)); }
Value p_remove_empty_dir(Value pathname) { return truth(RemoveDirectoryA(pathname_to_os_path(pathname))); }

Value p_file_remove(Value pathname, Value ignore_errors) {
    int number = os_file_delete(pathname_to_os_path(pathname));
    // A delete number of 0 means success, so with errors ignored the caller gets true or nil and
    // nothing is raised for the file.
    if (is_true_value(ignore_errors)) return truth(number == 0);
    raise_os_file_error(pathname, number);
    return no_value;
}

// The new name takes the place of everything after the path's last
// backslash (or, without one, its last colon; or the whole path).
Value p_file_rename(Value pathname, Value new_name) {
    if (!is_string(new_name)) raise_error(ERR_TYPE, new_name);
    std::string old_path = path_argument(pathname);
    size_t cut = old_path.find_last_of('\\');
    if (cut == std::string::npos) cut = old_path.find_last_of(':');
    std::string new_path = (cut == std::string::npos ? std::string() : old_path.substr(0, cut + 1)) + string_chars(new_name);
    if (new_path.size() > MAX_OS_PATH) raise_error(ERR_TYPE, new_name);
    // MoveFileA does not replace an existing file, so a name already in use answers nil and leaves
    // both files alone.
    return truth(MoveFileA(old_path.c_str(), new_path.c_str()));
}

Value p_file_get_type(Value pathname) {
    // Four characters and the closing zero that code_string needs to find the end.
    char code[5];
    get_file_type(path_argument(pathname).c_str(), code);
    return code_string(code);
}

Value p_file_get_creator(Value pathname) {
    char code[5];
    get_file_creator(path_argument(pathname).c_str(), code);
    return code_string(code);
}

Value p_file_get_visible(Value pathname) {
    bool known;
    bool hidden = has_attribute(path_argument(pathname), FILE_ATTRIBUTE_HIDDEN, known);
    // Needs known as well: without it, a file whose attributes cannot be read would count as
    // visible.
    return truth(known && !hidden);
}

Value p_file_get_locked(Value pathname) {
    bool known;
    return truth(has_attribute(path_argument(pathname), FILE_ATTRIBUTE_READONLY, known));
}

Value p_file_set_type(Value pathname, Value type) {
    uint32_t code = ostype_argument(type);
    // The code's four bytes are passed as they lie in memory, with no closing zero after them.
    set_file_type(path_argument(pathname).c_str(), reinterpret_cast<const char*>(&code));
    return t_object;
}

Value p_file_set_creator(Value pathname, Value creator) {
    uint32_t code = ostype_argument(creator);
    set_file_creator(path_argument(pathname).c_str(), reinterpret_cast<const char*>(&code));
    return t_object;
}

Value p_file_set_visible(Value pathname, Value flag) {
    // The flag is turned round, because the attribute says hidden while the caller says visible.
    change_attribute(path_argument(pathname), FILE_ATTRIBUTE_HIDDEN, !is_true_value(flag));
    return no_value;
}

Value p_file_set_locked(Value pathname, Value flag) {
    change_attribute(path_argument(pathname), FILE_ATTRIBUTE_READONLY, is_true_value(flag));
    return no_value;
}

// With f free sectors and b bytes per sector: d = 1,024 halves, and f with
// it, until b is a multiple of d; then f * (b / d).
uint32_t volume_space_kilobytes(uint64_t free_clusters, uint64_t sectors_per_cluster, uint64_t bytes_per_sector) {
    // The parameters are 64 bits wide because free clusters times sectors per cluster can pass 32
    // bits on a large disk.
    uint64_t f = free_clusters * sectors_per_cluster;
    uint64_t b = bytes_per_sector;
    uint64_t d = 1024;
    while (d > 1 && b % d != 0) {
        d /= 2;
        // Halving f drops an odd sector, so the result rounds down. With 512-byte sectors, 8000
        // free sectors give 4000 kilobytes and 7 give 3; with 2048-byte sectors d stays 1024 and
        // each sector counts 2.
        f /= 2;
    }
    uint64_t k = f * (b / d);
    // Space beyond what an unsigned long holds is reported as the largest value instead of
    // wrapping to a small one.
    return k > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(k);
}

Value p_volume_space(Value volume) {
    if (!is_string(volume)) raise_error(ERR_TYPE, volume);
    // GetDiskFreeSpaceA wants a root directory with its trailing backslash, so the volume is given
    // without one: "C:" becomes "C:\".
    std::string root = std::string(string_chars(volume)) + "\\";
    if (root.size() > MAX_OS_PATH) raise_error(ERR_TYPE, volume);
    DWORD sectors_per_cluster, bytes_per_sector, free_clusters, total_clusters;
    if (!GetDiskFreeSpaceA(root.c_str(), &sectors_per_cluster, &bytes_per_sector, &free_clusters, &total_clusters))
        raise_error(ERR_TYPE, volume);
    return ulong_to_value(volume_space_kilobytes(free_clusters, sectors_per_cluster, bytes_per_sector));
}

Value p_volume_lock(Value volume) {
    if (!is_string(volume)) raise_error(ERR_TYPE, volume);
    // A volume counts as locked when its path is on a CD-ROM; no other write protection is looked
    // at here.
    return truth(is_cdrom_path(string_chars(volume)));
}

Value p_erasable(Value pathname) { return truth(file_opens_exclusively(path_argument(pathname).c_str())); }

Value p_get_finder_info(Value pathname, Value block) {
    std::string path = path_argument(pathname);
    char type[5], creator[5];
    get_file_type(path.c_str(), type);
    get_file_creator(path.c_str(), creator);
    // The block is taken after both codes have been fetched, so no file is consulted while its
    // pointer is in use. Four bytes of each code are copied, without the closing zero.
    BufferPointer info(block);
    uint8_t* bytes = info.through(8, block);
    std::memcpy(bytes + INFO_TYPE, type, 4);
    std::memcpy(bytes + INFO_CREATOR, creator, 4);
    return no_value;
}

Value p_set_finder_info(Value pathname, Value block) {
    std::string path = path_argument(pathname);
    char codes[8];
    {
        // The codes are copied out and the BufferPointer ends with this scope, before the calls
        // that change the file.
        BufferPointer info(block);
        std::memcpy(codes, info.through(8, block), 8);
    }
    set_file_type(path.c_str(), codes + INFO_TYPE);
    set_file_creator(path.c_str(), codes + INFO_CREATOR);
    return no_value;
}

void copy_file_info(const std::string& source, const std::string& destination, Value source_value,
                    Value destination_value) {
    char type[5], creator[5];
    get_file_type(source.c_str(), type);
    get_file_creator(source.c_str(), creator);
    set_file_type(destination.c_str(), type);
    set_file_creator(destination.c_str(), creator);
    FileTimes times;
    {
        // The source is closed again before the destination is opened, so the two are not held
        // open together, even when both paths name the same file.
        FileCloser from(open_path(source, 0, source_value));
        read_times(from.get(), times, destination_value);
    }
    FileCloser to(open_path(destination, 1, destination_value));
    write_times(to.get(), times, destination_value);
}

Value p_copy_file_info(Value source, Value destination) {
    std::string from = path_argument(source);
    std::string to = path_argument(destination);
    copy_file_info(from, to, source, destination);
    return no_value;
}

Value p_get_file_info(Value pathname) {
    std::string path = path_argument(pathname);
    FileTimes times;
    {
        FileCloser file(open_path(path, 0, pathname));
        read_times(file.get(), times, pathname);
    }
    char type[5], creator[5];
    get_file_type(path.c_str(), type);
    get_file_creator(path.c_str(), creator);
    // Allocated after the file has been opened and its times read, so a failure there leaves no
    // block behind. The caller owns the block and gives it back through p_dispose_file_info.
    Ptr block = new_ptr_or_fail(FILE_INFO_SIZE);
    // Bytes 8 to 15 are filled by nothing below, so they reach the caller as zeros.
    std::memset(block, 0, FILE_INFO_SIZE);
    std::memcpy(block + INFO_TYPE, type, 4);
    std::memcpy(block + INFO_CREATOR, creator, 4);
    // The times go in as raw FILETIMEs, not as seconds since 1904, so writing them back through
    // p_set_file_info loses no fraction of a second.
    std::memcpy(block + INFO_TIMES, times.t, sizeof times.t);
    return make_pointer_value(block, PK_MEMORY_POINTER);
}

Value p_set_file_info(Value pathname, Value block) {
    std::string path = path_argument(pathname);
    uint8_t info[FILE_INFO_SIZE];
    {
        BufferPointer pointer(block);
        // The whole block is copied before the file is changed, so a block that is refused here
        // leaves type, creator and times as they were.
        std::memcpy(info, pointer.through(FILE_INFO_SIZE, block), FILE_INFO_SIZE);
    }
    set_file_type(path.c_str(), reinterpret_cast<const char*>(info + INFO_TYPE));
    set_file_creator(path.c_str(), reinterpret_cast<const char*>(info + INFO_CREATOR));
    FileTimes times;
    std::memcpy(times.t, info + INFO_TIMES, sizeof times.t);
    // Type and creator are already set by now; if this open or the writing of the times raises,
    // they stay changed.
    FileCloser file(open_path(path, 2, pathname));
    write_times(file.get(), times, pathname);
    return no_value;
}

Value p_dispose_file_info(Value block) {
    // The test is of the tag alone: any pointer value passes, not just a block made by
    // p_get_file_info.
    if (tag_of(block) != T_POINTER) raise_error(ERR_TYPE, block);
    dispose_value_ptr(block);
    return no_value;
}

}  // namespace tolvar
