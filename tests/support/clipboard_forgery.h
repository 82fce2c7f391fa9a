// The clipboard as another program sees it, for the tests of what the
// program puts there and takes from it: a block read back, a block forged
// as any program could leave it, and the clipboard held open by another
// thread.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tolvar::test {

// The clipboard's block of a format, as bytes (its allocated size), or
// "<none>" ("<not open>" when it cannot be opened).
inline std::string clipboard_block(UINT format) {
    if (!OpenClipboard(nullptr)) return "<not open>";
    std::string bytes = "<none>";
    if (HANDLE block = GetClipboardData(format)) {
        const char* p = static_cast<const char*>(GlobalLock(block));
        bytes.assign(p, GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
}

// Puts one block of exactly these bytes on the emptied clipboard, as
// another program would; answers the block's allocated size.
inline size_t forge(UINT format, const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    size_t size = GlobalSize(block);
    EXPECT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_NE(SetClipboardData(format, block), nullptr);
    CloseClipboard();
    return size;
}

// Holds the clipboard open from another thread until released.
class ClipboardHolder {
public:
    ClipboardHolder() {
        opened_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, hold, this, 0, nullptr);
        WaitForSingleObject(opened_, 5000);
    }
    ~ClipboardHolder() {
        SetEvent(release_);
        WaitForSingleObject(thread_, 5000);
        CloseHandle(thread_);
        CloseHandle(opened_);
        CloseHandle(release_);
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

private:
    static DWORD WINAPI hold(void* self) {
        auto* me = static_cast<ClipboardHolder*>(self);
        OpenClipboard(nullptr);
        SetEvent(me->opened_);
        WaitForSingleObject(me->release_, 10000);
        CloseClipboard();
        return 0;
    }
    HANDLE opened_, release_, thread_;
};

}  // namespace tolvar::test
