// The Macintosh scrap on the Windows clipboard. Data is filed under one of
// four scrap types: TEXT (plain text), PICT (a packed DIB, or PICT data in
// the format "CF_MACPICT"), zqmv (movies, "CF_TOLVAR_MOVIE") and LISP
// (language data, "CF_TOLVAR_LISP"). Any other type raises error 47.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/handles.h"

namespace tolvar {

// A new handle with the clipboard's data of the scrap type (a four-character
// code), or 0 when it holds none or cannot be opened.
Handle GetScrap(uint32_t type);
bool scrap_type_available(uint32_t type);

// The clipboard opened for a window for the length of a scope. Another
// program may hold it for a moment: the opening is tried again briefly
// (10 tries 20 ms apart), then is_open answers false with the last error.
class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner);
    ~OpenClipboardScope() {
        if (open_) CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool is_open() const { return open_; }
    DWORD error() const { return error_; }

    static constexpr int OPEN_ATTEMPTS = 10;
    static constexpr DWORD OPEN_RETRY_MS = 20;

private:
    bool open_ = false;
    DWORD error_ = 0;
};

// A global block locked for the length of a scope; bytes is null when the
// lock failed.
class GlobalLockScope {
public:
    explicit GlobalLockScope(HGLOBAL block) : block_(block), bytes_(static_cast<uint8_t*>(GlobalLock(block))) {}
    ~GlobalLockScope() {
        if (bytes_) GlobalUnlock(block_);
    }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
    uint8_t* bytes() const { return bytes_; }

private:
    HGLOBAL block_;
    uint8_t* bytes_;
};

}  // namespace tolvar
