#include "ui/controls/faces_pictures.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/current_object.h"
#include "core/errors.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "graphics/geometry.h"
#include "graphics/pict/packbits.h"
#include "library/classes.h"
#include "ui/controls/picture_object.h"
#include "ui/window/offscreen_methods.h"
#include "ui/window/window_object.h"

namespace tolvar {

namespace {

constexpr uint8_t BLANK = 252;
constexpr uint32_t HEADER = 8;
constexpr uint64_t LARGEST_HANDLE = 0x7FFFFFFF;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

Buffer buffer_or_fail(uint64_t size) {
    Buffer b(size <= LARGEST_HANDLE ? static_cast<uint8_t*>(std::malloc(size ? size : 1)) : nullptr);
    if (!b) raise_error(ERR_MEMORY, nil);
    return b;
}

int64_t even(int64_t n) { return (n + 1) & ~int64_t(1); }
int count_width(int64_t row_width) { return row_width > 250 ? 2 : 1; }

bool row_blank(const BytePixels& px, int32_t y) {
    const uint8_t* row = px.row(y);
    for (int32_t x = 0; x < px.width; ++x) {
        if (row[x] < BLANK) return false;
    }
    return true;
}

bool column_blank(const BytePixels& px, int32_t x) {
    for (int32_t y = 0; y < px.height; ++y) {
        if (px.row(y)[x] < BLANK) return false;
    }
    return true;
}

struct Area {
    int32_t top, left, bottom, right;
};

// The left edge is raised no further than the half's right edge, so that
// a blank left half in mode 1 keeps one column, as the right edge does.
Area trimmed_area(const BytePixels& px, int32_t R, int32_t B, int16_t mode) {
    Area a;
    a.top = 0;
    while (a.top + 1 < B && row_blank(px, a.top)) ++a.top;
    a.bottom = B;
    while (a.top + 1 < a.bottom && row_blank(px, a.bottom - 1)) --a.bottom;
    const int32_t right_start = mode == 1 ? R / 2 : R;
    a.left = mode == 2 ? R / 2 : 0;
    while (a.left + 1 < right_start && column_blank(px, a.left)) ++a.left;
    a.right = right_start;
    while (a.left + 1 < a.right && column_blank(px, a.right - 1)) --a.right;
    if (a.bottom < a.top) a.bottom = a.top;
    if (a.right < a.left) a.right = a.left;
    return a;
}

void hide_bits(const BytePixels& px, const Area& a, const char* hidden, uint32_t length) {
    const uint64_t bits = uint64_t(length) * 8;
    uint64_t bit = 0;
    for (int32_t y = 0; y < px.height && bit < bits; ++y) {
        uint8_t* row = px.row(y);
        for (int32_t x = a.left; x < a.right && bit < bits; ++x, ++bit) {
            uint8_t b = (static_cast<uint8_t>(hidden[bit / 8]) >> (bit % 8)) & 1;
            row[x] = static_cast<uint8_t>((row[x] & 0xFE) | b);
        }
    }
}

void put_be16(uint8_t* p, int32_t n) { write_be16(p, static_cast<uint16_t>(n)); }

// The rows of a faces handle, read in order within its bytes.
class FacesRows {
public:
    FacesRows(const uint8_t* bytes, uint32_t size, int64_t row_width)
        : bytes_(bytes), size_(size), words_(count_width(row_width) == 2) {}

    // The next row's packed bytes; false (damage) when they are not all
    // in the handle.
    bool take(const uint8_t*& data, uint32_t& count) {
        uint32_t width = words_ ? 2 : 1;
        if (size_ - at_ < width) return false;
        count = words_ ? read_be16(bytes_ + at_) : bytes_[at_];
        at_ += width;
        if (size_ - at_ < count) return false;
        data = bytes_ + at_;
        at_ += count;
        return true;
    }
    bool skip() {
        const uint8_t* data;
        uint32_t count;
        return take(data, count);
    }
    // The next row unpacked into the buffer of capacity bytes; false when
    // damaged or shorter than the pixels stored.
    bool next(uint8_t* buffer, uint32_t capacity, uint32_t stored) {
        const uint8_t* data;
        uint32_t count;
        return take(data, count) && unpack_bits(data, count, buffer, capacity, 1) >= stored;
    }

private:
    const uint8_t* bytes_;
    uint32_t size_;
    uint32_t at_ = HEADER;
    bool words_;
};

}  // namespace

FacesRect faces_rect(const uint8_t* bytes, uint32_t size) {
    auto field = [&](uint32_t at) { return static_cast<int16_t>(at + 2 <= size ? read_be16(bytes + at) : 0); };
    return FacesRect{field(0), field(2), field(4), field(6)};
}

Handle pack_faces_picture(const BytePixels& px, int32_t R, int32_t B, const char* hidden, uint32_t hidden_length,
                          int16_t mode) {
    if (R > px.width) R = px.width;
    if (B > px.height) B = px.height;
    if (R < 0) R = 0;
    if (B < 0) B = 0;
    const Area a = trimmed_area(px, R, B, mode);
    if (hidden) hide_bits(px, a, hidden, hidden_length);
    const int64_t W = a.right - a.left, H = a.bottom - a.top, row_width = even(W);
    const int cw = count_width(row_width);
    const uint64_t size = W > 0 && H > 0 ? (cw + pack_bits_bound(static_cast<uint32_t>(row_width))) * uint64_t(H) + HEADER
                                         : HEADER;
    if (size > LARGEST_HANDLE) raise_error(ERR_MEMORY, nil);
    Buffer row = buffer_or_fail(uint64_t(row_width));
    Handle h = new_handle_or_fail(static_cast<uint32_t>(size));
    uint64_t written = HEADER;
    {
        HandleLock lock(h);
        uint8_t* out = lock.bytes();
        put_be16(out, a.top);
        put_be16(out + 2, a.left);
        put_be16(out + 4, a.bottom);
        put_be16(out + 6, a.right);
        if (W > 0) {
            for (int32_t y = a.top; y < a.bottom; ++y) {
                const uint8_t* pixels = px.row(y);
                for (int64_t i = 0; i < row_width; ++i) {
                    int64_t x = a.left + i;
                    row.get()[i] = x < px.row_bytes ? pixels[x] : 0xFF;
                }
                uint8_t* count_at = out + written;
                uint32_t n = pack_bits(row.get(), static_cast<uint32_t>(row_width), count_at + cw);
                if (cw == 2) write_be16(count_at, static_cast<uint16_t>(n));
                else *count_at = static_cast<uint8_t>(n);
                written += cw + n;
            }
        }
    }
    SetHandleSize(h, static_cast<uint32_t>(written));
    return h;
}

void unpack_faces_picture(const uint8_t* bytes, uint32_t size, const BytePixels& px) {
    const FacesRect r = faces_rect(bytes, size);
    const int64_t W = int64_t(r.right) - r.left, H = int64_t(r.bottom) - r.top, row_width = even(W);
    if (W < 1 || H < 1 || !px.bits || px.width < 1 || px.height < 1) return;
    Buffer buffer = buffer_or_fail(uint64_t(row_width));
    uint8_t* row = buffer.get();
    const uint32_t capacity = static_cast<uint32_t>(row_width), stored = static_cast<uint32_t>(W);
    FacesRows rows(bytes, size, row_width);
    if (px.width == W && px.height == H) {
        for (int32_t y = 0; y < px.height; ++y) {
            if (!rows.next(row, capacity, stored)) return;
            std::memcpy(px.row(y), row, stored);
        }
        return;
    }
    int64_t unpacked = -1;  // the source row in the buffer
    for (int32_t y = 0; y < px.height; ++y) {
        const int64_t source = int64_t(y) * H / px.height;
        for (; unpacked < source; ++unpacked) {
            bool read = unpacked + 1 < source ? rows.skip() : rows.next(row, capacity, stored);
            if (!read) return;
        }
        uint8_t* out = px.row(y);
        for (int32_t x = 0; x < px.width; ++x) out[x] = row[int64_t(x) * W / px.width];
    }
}

namespace {

// The bytes of a faces handle, locked for a scope; none for an empty one.
// A handle that is no live one raises HLock's error.
class FacesBytes {
public:
    explicit FacesBytes(Handle h) : handle_(h) {
        int32_t n = handle_is_live(h) ? GetHandleSize(h) : 1;
        if (n > 0) {
            bytes_ = HLock(h);
            size_ = static_cast<uint32_t>(GetHandleSize(h));
        }
    }
    ~FacesBytes() {
        if (bytes_) HUnlock(handle_);
    }
    FacesBytes(const FacesBytes&) = delete;
    FacesBytes& operator=(const FacesBytes&) = delete;
    const uint8_t* bytes() const { return bytes_; }
    uint32_t size() const { return size_; }

private:
    Handle handle_;
    uint8_t* bytes_ = nullptr;
    uint32_t size_ = 0;
};

// The 8-bit pixels of self's drawing offscreen; error 2 with self when it
// has none.
BytePixels self_pixels(WindowObject* w) {
    BytePixels px(w->drawing_offscreen);
    if (!px.bits) raise_error(ERR_TYPE, self);
    return px;
}

Value m_get_faces_picture(Value hidden, Value mode) {
    WindowObject* w = window_of(self);
    BytePixels px = self_pixels(w);
    if (hidden != nil && !is_string(hidden)) raise_error(ERR_TYPE, hidden);
    int16_t m = static_cast<int16_t>(value_to_long(mode));
    RootedValue answer(make_pointer_value(nullptr, PK_HANDLE));
    const char* chars = hidden == nil ? nullptr : string_chars(hidden);
    uint32_t length = hidden == nil ? 0 : string_length(hidden);
    cell_of(answer)->word1 = pack_faces_picture(px, w->bounds.right, w->bounds.bottom, chars, length, m);
    return answer;
}

Value m_put_faces_picture(Value faces) {
    WindowObject* w = window_of(self);
    BytePixels px = self_pixels(w);
    FacesBytes bytes(picture_argument(faces));
    unpack_faces_picture(bytes.bytes(), bytes.size(), px);
    return no_value;
}

Value p_get_faces_rect(Value faces, Value selector) {
    FacesRect r;
    {
        FacesBytes bytes(picture_argument(faces));
        r = faces_rect(bytes.bytes(), bytes.size());
    }
    return rect_select(RECT{r.left, r.top, r.right, r.bottom}, selector);
}

}  // namespace

void register_faces_methods(Value window_class) {
    register_method2(window_class, "get-faces-picture", m_get_faces_picture);
    register_method1(window_class, "put-faces-picture", m_put_faces_picture);
    register_subr2("get-faces-rect", p_get_faces_rect);
}

}  // namespace tolvar
