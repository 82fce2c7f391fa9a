// The clipboard, real under Wine: what put-scrap leaves there is read back
// through the Win32 calls, and blocks that another program might leave are
// forged through them.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/handles.h"
#include "core/host.h"
#include "system/seams.h"
#include "tests/support/clipboard_forgery.h"
#include "tests/support/library_test.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

using Bytes = std::string;

UINT format(const char* name) { return RegisterClipboardFormatA(name); }

void* the_frame(Value) { return frame_window; }
// The picture layer's test, as far as these tests need it: a
// bitmap-information header begins with its size, 40.
bool dib_by_header_size(const uint8_t* data, uint32_t size) { return size >= 40 && read_le32(data) == 40; }
// What the program has until window objects answer for themselves.
void* (*const default_window_of)(Value) = seam::native_window_of;

// A packed DIB: a 2 x 1 24-bit bitmap.
Bytes packed_dib() {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 2;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 24;
    Bytes b(reinterpret_cast<const char*>(&h), sizeof h);
    b += std::string("\x01\x02\x03\x04\x05\x06\0\0", 8);
    return b;
}

class Clipboard : public LibraryTest {
protected:
    Value handle_value(const Bytes& bytes) {
        Handle h = NewHandle(static_cast<uint32_t>(bytes.size()));
        std::memcpy(HLock(h), bytes.data(), bytes.size());
        HUnlock(h);
        return make_pointer_value(reinterpret_cast<void*>(h), PK_HANDLE);
    }
    static Bytes bytes_of(Value v) {
        if (tag_of(v) != T_POINTER) return "<" + show(v) + ">";
        Handle h = cell_data_word(v);
        if (GetHandleSize(h) == 0) return "";
        HandleLock lock(h);
        return Bytes(reinterpret_cast<const char*>(lock.bytes()), GetHandleSize(h));
    }
    Value put(const char* type, Value data, Value keep) { return call("put-scrap", str(type), data, keep); }
    Bytes get(const char* type) { return bytes_of(call("get-scrap", str(type))); }

    HostWindow frame;
    seam::SeamGuard<void* (*)(Value)> window{seam::native_window_of, the_frame};
    seam::SeamGuard<bool (*)(const uint8_t*, uint32_t)> dib{seam::is_dib_picture, dib_by_header_size};
};

}  // namespace

TEST_F(Clipboard, TextWithoutKeepIsAllTheClipboardHolds) {
    put("PICT", handle_value(packed_dib()), nil);
    put("TEXT", str("abc"), nil);
    EXPECT_EQ(get("TEXT"), "abc");
    EXPECT_EQ(show(call("scrap-available?", str("TEXT"))), "t");
    EXPECT_EQ(show(call("scrap-available?", str("PICT"))), "nil");
    EXPECT_EQ(get("PICT"), "<nil>");
    EXPECT_EQ(clipboard_block(CF_TEXT).substr(0, 4), std::string("abc\0", 4));
}

TEST_F(Clipboard, KeepAddsToWhatIsThere) {
    put("PICT", handle_value(packed_dib()), nil);
    put("TEXT", str("x"), t_object);
    EXPECT_EQ(clipboard_block(CF_DIB).substr(0, packed_dib().size()), packed_dib());
    EXPECT_EQ(get("TEXT"), "x");
    EXPECT_EQ(get("PICT").substr(0, packed_dib().size()), packed_dib());
}

TEST_F(Clipboard, EachTypeHasItsBlock) {
    // Picture data that is no DIB goes under CF_MACPICT with its length,
    // and is read before any DIB.
    put("PICT", handle_value(packed_dib()), nil);
    put("PICT", handle_value(Bytes("\0\x0Apict", 6)), t_object);
    EXPECT_EQ(clipboard_block(format("CF_MACPICT")).substr(0, 10), Bytes("\x06\0\0\0\0\x0Apict", 10));
    EXPECT_EQ(get("PICT"), Bytes("\0\x0Apict", 6));
    put("LISP", handle_value(Bytes("0123456789")), nil);
    EXPECT_EQ(clipboard_block(format("CF_TOLVAR_LISP")).substr(0, 14), Bytes("\x0A\0\0\0" "0123456789", 14));
    EXPECT_EQ(get("LISP"), "0123456789");
    // Movie data ends at its first zero byte when read back.
    put("zqmv", handle_value(Bytes("ab\0cd", 5)), nil);
    EXPECT_EQ(clipboard_block(format("CF_TOLVAR_MOVIE")).substr(0, 6), Bytes("ab\0cd\0", 6));
    EXPECT_EQ(get("zqmv"), "ab");
}

TEST_F(Clipboard, OtherTypesRaiseError47) {
    for (const char* name : {"put-scrap", "get-scrap", "scrap-available?"}) {
        expect_error(47, nil, [&] { call(name, str("snd "), str("x"), t_object); });
    }
    expect_error(2, [&] { call("get-scrap", sym("TEXT")); });
}

TEST_F(Clipboard, EmptyingNeedsTheWindowOfSelf) {
    seam::native_window_of = default_window_of;
    forge(CF_TEXT, Bytes("kept", 5));
    expect_error(2, [&] { put("TEXT", str("abc"), nil); });
    EXPECT_EQ(get("TEXT"), "kept");
    put("TEXT", str("abc"), t_object);  // keep: no window needed
    EXPECT_EQ(get("TEXT"), "abc");
}

// Blocks from other programs are read within their size.
TEST_F(Clipboard, ForeignBlocksAreReadWithinTheirSize) {
    size_t size = forge(format("CF_TOLVAR_LISP"), Bytes("\xE8\x03\0\0abcd", 8));  // length 1000
    EXPECT_EQ(get("LISP"), Bytes("abcd" + Bytes(size - 8, '\0')).substr(0, size - 4));
    forge(format("CF_TOLVAR_LISP"), Bytes("\x05\0", 2));  // shorter than the length word
    EXPECT_EQ(get("LISP"), "<nil>");
    forge(format("CF_MACPICT"), Bytes("\xFF\xFF\xFF\xFFpi", 6));
    EXPECT_EQ(get("PICT").substr(0, 2), "pi");
    size = forge(format("CF_TOLVAR_MOVIE"), Bytes("mov"));  // no zero byte
    EXPECT_EQ(get("zqmv").substr(0, 3), "mov");
    EXPECT_LE(get("zqmv").size(), size);
    // A bitmap put by another program comes back whole.
    size = forge(CF_DIB, packed_dib());
    Bytes dib = get("PICT");
    EXPECT_EQ(dib.size(), size);
    EXPECT_EQ(dib.substr(0, packed_dib().size()), packed_dib());
}

TEST_F(Clipboard, AClipboardHeldElsewhere) {
    forge(CF_TEXT, Bytes("before", 7));
    {
        ClipboardHolder holder;
        EXPECT_EQ(get("TEXT"), "<nil>");
        EXPECT_EQ(show(call("scrap-available?", str("TEXT"))), "t");
        expect_error(36, [&] { put("TEXT", str("lost"), t_object); });
        expect_error(36, [&] { put("TEXT", str("lost"), nil); });
    }
    EXPECT_EQ(get("TEXT"), "before");
}
