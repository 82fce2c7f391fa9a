// copy-file: the bytes through a transfer buffer, then type, creator and
// times. A copy that stops for any reason leaves no partial destination.
#include <windows.h>

#include <cerrno>

#include "core/errors.h"
#include "core/eval.h"
#include "core/handles.h"
#include "system/file_errors.h"
#include "system/file_primitives.h"

namespace tolvar {

namespace {

constexpr uint32_t TRANSFER_BUFFER = 0x80000;

// Everything a copy holds. Unless the copy was finished, leaving the scope
// (an error, a throw out of the progress function, no memory) frees the
// buffer, closes both files and deletes the destination.
class CopyInProgress {
public:
    explicit CopyInProgress(std::string destination) : destination_(std::move(destination)) {}
    ~CopyInProgress() {
        if (buffer) DisposePtr(buffer);
        if (source) os_file_close(source);
        if (target) os_file_close(target);
        if (!finished) DeleteFileA(destination_.c_str());
    }
    CopyInProgress(const CopyInProgress&) = delete;
    CopyInProgress& operator=(const CopyInProgress&) = delete;

    OsFile* source = nullptr;
    OsFile* target = nullptr;
    Ptr buffer = nullptr;
    bool finished = false;

private:
    std::string destination_;
};

// The largest buffer to be had, from 512 KB halving; error 9 when none.
Ptr transfer_buffer(uint32_t& size) {
    for (size = TRANSFER_BUFFER; size > 0; size /= 2) {
        Ptr p = nullptr;
        try {
            p = NewPtr(size);
        } catch (const thrower&) {
            p = nullptr;  // the handle table could not grow
        }
        if (p) return p;
    }
    raise_error(ERR_MEMORY, nil);
}

}  // namespace

Value p_copy_file(Value source, Value destination, Value progress) {
    std::string from = path_argument(source);
    std::string to = path_argument(destination);
    OsFile* source_file = open_file_by_pathname(source, 0, false);
    // Onto itself, under any spelling: creating the destination would empty
    // the source.
    if (os_paths_name_same_file(from.c_str(), to.c_str())) {
        os_file_close(source_file);
        raise_error(ERR_FILE_EXISTS, destination);
    }
    FileCloser opened_source(source_file);
    errno = 0;
    OsFile* target = os_file_open(to.c_str(), true, true);
    if (!target) raise_os_file_error(destination, errno != 0 ? errno : EIO);
    CopyInProgress copy(to);
    copy.source = opened_source.release();
    copy.target = target;

    uint32_t rest = static_cast<uint32_t>(os_file_size_checked(copy.source));
    uint32_t size = 0;
    if (rest > 0) copy.buffer = transfer_buffer(size);
    while (rest > 0) {
        uint32_t step = rest < size ? rest : size;
        errno = 0;
        if (os_file_read_block(copy.source, copy.buffer, step) != step) raise_os_file_error(source, errno != 0 ? errno : EIO);
        os_file_write_checked(copy.target, copy.buffer, step);
        rest -= step;
        if (progress != nil) apply_value(progress, make_fixnum(static_cast<int32_t>(step)));
    }
    DisposePtr(copy.buffer);
    copy.buffer = nullptr;
    OsFile* closing = copy.target;
    copy.target = nullptr;
    os_file_close_checked(closing);
    closing = copy.source;
    copy.source = nullptr;
    os_file_close_checked(closing);
    copy.finished = true;
    copy_file_info(from, to, source, destination);
    return no_value;
}

}  // namespace tolvar
