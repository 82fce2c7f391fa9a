#include "graphics/pict/pict_files.h"

#include <cerrno>

#include "core/errors.h"
#include "core/handles.h"
#include "core/strings.h"
#include "graphics/pict/draw_picture.h"
#include "system/file_errors.h"
#include "system/file_layer.h"

namespace tolvar {

constexpr uint32_t FILE_HEADER = 512;

namespace {

// The handle of a picture read from a file, disposed of when it goes.
class PictureHandle {
public:
    explicit PictureHandle(Handle h) : handle_(h) {}
    ~PictureHandle() { dispose(); }
    void dispose() {
        DisposeHandle(handle_);
        handle_ = 0;
    }
    PictureHandle(const PictureHandle&) = delete;
    PictureHandle& operator=(const PictureHandle&) = delete;
    Handle get() const { return handle_; }

private:
    Handle handle_;
};

[[noreturn]] void raise_short_file(const char* path) { raise_error(ERR_FILE_NOT_FOUND, make_string_from_c(path)); }

}  // namespace

void draw_pict_file(const char* path, RECT destination) {
    errno = 0;
    OsFile* file = os_file_open(path, false, false);
    if (!file) {
        int number = errno != 0 ? errno : -1;
        raise_os_file_error(make_string_from_c(path), number);
    }
    int64_t size = os_file_size(file);
    int64_t length = size - FILE_HEADER;
    if (size < 0 || length < 10) {
        os_file_close(file);
        raise_short_file(path);
    }
    Handle h = NewHandle(static_cast<uint32_t>(length));
    if (!h) {
        os_file_close(file);
        raise_error(ERR_MEMORY, nil);
    }
    PictureHandle picture(h);
    bool read;
    {
        HandleLock lock(h);
        read = os_file_read_at(file, FILE_HEADER, lock.bytes(), static_cast<uint32_t>(length));
    }
    os_file_close(file);
    if (!read) {
        picture.dispose();
        raise_short_file(path);
    }
    DrawPicture(picture.get(), &destination);
}

RECT read_pict_file_frame(Value pathname) {
    OsFile* file = open_file_by_pathname(pathname, 0, false);
    int32_t size = os_file_size(file);
    uint8_t frame[8];
    if (size < int32_t(FILE_HEADER) + 10 || !os_file_read_at(file, FILE_HEADER + 2, frame, 8)) {
        os_file_close(file);
        raise_error(ERR_FILE_NOT_FOUND, pathname);
    }
    os_file_close_checked(file);
    auto field = [&](int at) { return static_cast<int16_t>(read_be16(frame + at)); };
    return RECT{field(2), field(0), field(6), field(4)};
}

}  // namespace tolvar
