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

enum class ReadFailure { none, not_opened, too_short, no_memory };

// The picture data of a PICT file (what follows its 512-byte header) in a
// new handle, or 0 and the failure. The file is closed on every path
// before the caller raises anything.
Handle read_pict_data(const char* path, ReadFailure& failure, int& os_error) {
    errno = 0;
    FileCloser file(os_file_open(path, false, false));
    if (!file.get()) {
        os_error = errno != 0 ? errno : -1;
        failure = ReadFailure::not_opened;
        return 0;
    }
    int64_t size = os_file_size(file.get());
    int64_t length = size - FILE_HEADER;
    if (size < 0 || length < 10) {
        failure = ReadFailure::too_short;
        return 0;
    }
    OwnedHandle picture(NewHandle(static_cast<uint32_t>(length)));
    if (!picture.get()) {
        failure = ReadFailure::no_memory;
        return 0;
    }
    bool read;
    {
        HandleLock lock(picture.get());
        read = os_file_read_at(file.get(), FILE_HEADER, lock.bytes(), static_cast<uint32_t>(length));
    }
    if (!read) {
        failure = ReadFailure::too_short;
        return 0;
    }
    return picture.release();
}

}  // namespace

void draw_pict_file(const char* path, RECT destination) {
    ReadFailure failure = ReadFailure::none;
    int os_error = 0;
    OwnedHandle picture(read_pict_data(path, failure, os_error));
    switch (failure) {
    case ReadFailure::not_opened: raise_os_file_error(make_string_from_c(path), os_error); return;
    case ReadFailure::too_short: raise_error(ERR_FILE_NOT_FOUND, make_string_from_c(path));
    case ReadFailure::no_memory: raise_error(ERR_MEMORY, nil);
    case ReadFailure::none: break;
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
