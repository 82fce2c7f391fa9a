// The clipboard. Blocks written here: TEXT and zqmv as the bytes and a NUL;
// LISP and PICT data that is no DIB as a 4-byte little-endian length and the
// bytes; a DIB as it is. Blocks read come from any program and are checked
// against their own size before anything is copied out of them.
#include "system/clipboard.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/current_object.h"
#include "core/errors.h"
#include "core/registration.h"
#include "core/host.h"
#include "core/strings.h"
#include "system/modules.h"
#include "system/resource_manager.h"
#include "system/seams.h"

namespace tolvar {

namespace {

UINT format_macpict = 0;
UINT format_movie = 0;
UINT format_lisp = 0;

enum class Scrap { Text, Picture, Movie, Lisp };

Scrap scrap_of(uint32_t type) {
    switch (type) {
    case make_res_type("TEXT"): return Scrap::Text;
    case make_res_type("PICT"): return Scrap::Picture;
    case make_res_type("zqmv"): return Scrap::Movie;
    case make_res_type("LISP"): return Scrap::Lisp;
    default: raise_error(ERR_NOT_AVAILABLE, nil);
    }
}

uint32_t scrap_type_argument(Value type) {
    if (!is_string(type)) raise_error(ERR_TYPE, type);
    return value_to_ostype(type);
}

// The format the clipboard is read in: for pictures, "CF_MACPICT" when it
// is there, else the DIB.
UINT reading_format(Scrap kind) {
    switch (kind) {
    case Scrap::Text: return CF_TEXT;
    case Scrap::Picture: return IsClipboardFormatAvailable(format_macpict) ? format_macpict : CF_DIB;
    case Scrap::Movie: return format_movie;
    case Scrap::Lisp: return format_lisp;
    }
    return 0;
}

[[noreturn]] void raise_clipboard_failure(DWORD code) { raise_error(ERR_FILE_SYSTEM, ulong_to_value(code)); }

// The clipboard block for the data, and the format it goes under.
HGLOBAL make_block(Scrap kind, const uint8_t* data, uint32_t size, UINT& format) {
    bool counted = kind == Scrap::Lisp;
    format = kind == Scrap::Text ? CF_TEXT : kind == Scrap::Movie ? format_movie : format_lisp;
    if (kind == Scrap::Picture) {
        bool dib = seam::is_dib_picture(data, size);
        format = dib ? CF_DIB : format_macpict;
        counted = !dib;
    }
    bool terminated = kind == Scrap::Text || kind == Scrap::Movie;
    uint64_t total = uint64_t(size) + (counted ? 4 : 0) + (terminated ? 1 : 0);
    if (total > 0xFFFFFFFFu) raise_error(ERR_MEMORY, nil);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(total));
    if (!block) raise_clipboard_failure(GetLastError());
    uint8_t* p = static_cast<uint8_t*>(GlobalLock(block));
    if (!p) {
        DWORD code = GetLastError();
        GlobalFree(block);
        raise_clipboard_failure(code);
    }
    if (counted) {
        write_le32(p, size);
        p += 4;
    }
    if (size) std::memcpy(p, data, size);
    if (terminated) p[size] = 0;
    GlobalUnlock(block);
    return block;
}

// Hands the block to the clipboard, opened for the frame window; a block
// the clipboard refuses is freed.
void hand_to_clipboard(HGLOBAL block, UINT format) {
    OpenClipboardScope clipboard(static_cast<HWND>(frame_window));
    if (!clipboard.is_open()) {
        GlobalFree(block);
        raise_clipboard_failure(clipboard.error());
    }
    if (!SetClipboardData(format, block)) {
        DWORD code = GetLastError();
        GlobalFree(block);
        raise_clipboard_failure(code);
    }
}

// Without keep, the clipboard is emptied first, through the window of self.
void empty_clipboard_for_self() {
    OpenClipboardScope clipboard(static_cast<HWND>(seam::native_window_of(self)));
    if (!clipboard.is_open()) raise_clipboard_failure(clipboard.error());
    if (!EmptyClipboard()) raise_clipboard_failure(GetLastError());
}

Value p_put_scrap(Value type, Value data, Value keep) {
    Scrap kind = scrap_of(scrap_type_argument(type));
    if (keep == nil) empty_clipboard_for_self();
    UINT format = 0;
    HGLOBAL block;
    if (is_string(data)) {
        std::string text = string_chars(data);
        block = make_block(kind, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                           format);
    } else {
        if (tag_of(data) != T_POINTER) raise_error(ERR_TYPE, data);
        Handle h = cell_data_word(data);
        HandleLock lock(h);
        block = make_block(kind, lock.bytes(), static_cast<uint32_t>(GetHandleSize(h)), format);
    }
    hand_to_clipboard(block, format);
    return no_value;
}

Value p_get_scrap(Value type) {
    Handle h = GetScrap(scrap_type_argument(type));
    return h ? make_pointer_value(reinterpret_cast<void*>(h), PK_HANDLE) : nil;
}

Value p_scrap_available(Value type) { return truth(scrap_type_available(scrap_type_argument(type))); }

}  // namespace

OpenClipboardScope::OpenClipboardScope(HWND owner) {
    for (int attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt) {
        if (OpenClipboard(owner)) {
            open_ = true;
            return;
        }
        error_ = GetLastError();
        Sleep(OPEN_RETRY_MS);
    }
}

Handle GetScrap(uint32_t type) {
    Scrap kind = scrap_of(type);
    OpenClipboardScope clipboard(static_cast<HWND>(frame_window));
    if (!clipboard.is_open()) return 0;
    UINT format = reading_format(kind);
    HGLOBAL block = GetClipboardData(format);
    if (!block) return 0;
    uint64_t size = GlobalSize(block);
    GlobalLockScope lock(block);
    const uint8_t* p = lock.bytes();
    if (!p) return 0;
    uint64_t offset = 0, length = size;
    if (format == format_macpict || format == format_lisp) {
        if (size < 4) return 0;
        offset = 4;
        length = std::min<uint64_t>(read_le32(p), size - 4);
    } else if (format != CF_DIB) {
        const void* nul = std::memchr(p, 0, static_cast<size_t>(size));
        if (nul) length = static_cast<uint64_t>(static_cast<const uint8_t*>(nul) - p);
    }
    Handle h = new_handle_or_fail(static_cast<uint32_t>(length));
    if (length) {
        HandleLock target(h);
        std::memcpy(target.bytes(), p + offset, static_cast<size_t>(length));
    }
    return h;
}

bool scrap_type_available(uint32_t type) {
    Scrap kind = scrap_of(type);
    if (kind == Scrap::Picture) return IsClipboardFormatAvailable(format_macpict) || IsClipboardFormatAvailable(CF_DIB);
    return IsClipboardFormatAvailable(reading_format(kind));
}

// The three formats are registered by name first.
void clipboard_module_init() {
    format_macpict = RegisterClipboardFormatA("CF_MACPICT");
    format_movie = RegisterClipboardFormatA("CF_TOLVAR_MOVIE");
    format_lisp = RegisterClipboardFormatA("CF_TOLVAR_LISP");
    register_subr3("put-scrap", p_put_scrap);
    register_subr1("get-scrap", p_get_scrap);
    register_subr1("scrap-available?", p_scrap_available);
}

}  // namespace tolvar
