// File primitives where the platform must fail on cue: short writes
// through the write seam, transfer buffers that cannot be had, a close that
// fails; and the free-space arithmetic.
#include <windows.h>

#include <string>

#include "core/handles.h"
#include "core/seams.h"
#include "system/file_layer.h"
#include "system/file_primitives.h"
#include "system/modules.h"
#include "tests/support/library_test.h"
#include "tests/support/scratch_dir.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

uint32_t writes_allowed = 0;  // bytes the failing seam still writes

uint32_t short_write(void* file, const void* bytes, uint32_t count) {
    uint32_t n = count < writes_allowed ? count : writes_allowed;
    writes_allowed -= n;
    DWORD written = 0;
    if (n > 0) WriteFile(static_cast<HANDLE>(file), bytes, n, &written, nullptr);
    SetLastError(n < count ? ERROR_DISK_FULL : 0);
    return written;
}

uint32_t largest_block = 0;  // global memory above this size is refused

void* limited_alloc(uint32_t flags, uint32_t bytes) {
    return bytes > largest_block ? nullptr : GlobalAlloc(flags, bytes);
}

}  // namespace

class FilePrimitives : public LibraryTest {
protected:
    ScratchDir dir;
    Value path(const char* name) { return str(dir.file(name).c_str()); }
    void make_file(const char* name, uint32_t size) {
        HANDLE h = CreateFileA(dir.file(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        SetFilePointer(h, static_cast<LONG>(size), nullptr, FILE_BEGIN);
        SetEndOfFile(h);
        CloseHandle(h);
    }
    bool exists(const char* name) { return GetFileAttributesA(dir.file(name).c_str()) != INVALID_FILE_ATTRIBUTES; }
};

TEST_F(FilePrimitives, AShortWriteIsDiskFull) {
    make_file("out.bin", 0);
    Value file = call("file-open", path("out.bin"), num(2));
    writes_allowed = 3;
    seam::SeamGuard<uint32_t (*)(void*, const void*, uint32_t)> guard(seam::file_write, short_write);
    expect_error(ERR_DISK_FULL, nil, [&] { call("file-write-block", file, str("abcdef"), num(6)); });
    writes_allowed = 0;
    Value stream = cons(global("file-write-ch"), file);
    expect_error(ERR_DISK_FULL, nil, [&] { call("princ", sym("x"), stream); });
    call("file-close", file);
}

TEST_F(FilePrimitives, ACopyThatStopsLeavesNoPartialDestination) {
    make_file("big.bin", 1000000);
    // A write that fails half-way.
    {
        writes_allowed = 600000;
        seam::SeamGuard<uint32_t (*)(void*, const void*, uint32_t)> guard(seam::file_write, short_write);
        expect_error(ERR_DISK_FULL, [&] { call("copy-file", path("big.bin"), path("copy.bin"), nil); });
    }
    EXPECT_FALSE(exists("copy.bin"));
    // The buffer halves until it can be had; none at all is error 9.
    Value note = make_primitive_cell(reinterpret_cast<NativeFunction>(+[](Value n) {
                                         Value* list = &symbol_record(intern_copy("steps", nil))->value;
                                         *list = cons(n, *list);
                                         return no_value;
                                     }),
                                     1, T_PRIMITIVE);
    set_symbol_global_value(sym("steps"), nil);
    {
        largest_block = 200000;
        seam::SeamGuard<void* (*)(uint32_t, uint32_t)> guard(seam::global_alloc, limited_alloc);
        call("copy-file", path("big.bin"), path("copy.bin"), note);
    }
    Value steps = global("steps");
    EXPECT_EQ(show(car(steps)), std::to_string(1000000 % 131072));
    EXPECT_EQ(show(car(cdr(steps))), "131072");
    EXPECT_TRUE(exists("copy.bin"));
    {
        largest_block = 0;
        seam::SeamGuard<void* (*)(uint32_t, uint32_t)> guard(seam::global_alloc, limited_alloc);
        expect_error(ERR_MEMORY, nil, [&] { call("copy-file", path("big.bin"), path("again.bin"), nil); });
    }
    EXPECT_FALSE(exists("again.bin"));
    // The source spelled another way is the same file.
    char short_name[MAX_PATH];
    ASSERT_GT(GetShortPathNameA(dir.file("big.bin").c_str(), short_name, MAX_PATH), 0u);
    Value other = str(short_name);
    expect_error(ERR_FILE_EXISTS, other, [&] { call("copy-file", path("big.bin"), other, nil); });
    EXPECT_EQ(show(call("file-length", path("big.bin"))), "1000000");
}

// The value forgets the file before the close, so a close that fails
// leaves nothing to close or free twice.
TEST_F(FilePrimitives, AFailingCloseLeavesTheValueClosed) {
    OsFile* broken = new OsFile{reinterpret_cast<void*>(0x7FFF0000), 0};
    Value file = make_pointer_value(broken, PK_FILE);
    expect_error(ERR_FILE_SYSTEM, [&] { call("file-close", file); });
    EXPECT_EQ(cell_data_word(file), 0u);
    expect_error(ERR_TYPE, file, [&] { call("file-close", file); });
}

TEST_F(FilePrimitives, TheModuleFirstDeletesStaleTemporaryFiles) {
    char saved[MAX_PATH] = {};
    GetEnvironmentVariableA("TMP", saved, sizeof saved);
    SetEnvironmentVariableA("TMP", (dir.path() + "\\").c_str());
    make_file("tolvar7.tmp", 10);
    files_module_init();
    EXPECT_FALSE(exists("tolvar7.tmp"));
    SetEnvironmentVariableA("TMP", saved[0] ? saved : nullptr);
}

TEST(VolumeSpace, KilobytesWithoutOverflow) {
    struct Case {
        uint64_t clusters, sectors, bytes;
        uint32_t kilobytes;
    } cases[] = {
        {1000, 1, 512, 500},               // 512-byte sectors: free sectors / 2
        {1000, 8, 512, 4000},
        {1001, 1, 512, 500},
        {1000, 1, 4096, 4000},
        {1000, 1, 1024, 1000},
        {1000, 1, 2048, 2000},
        {1000, 1, 520, 455},               // d halves to 8, and the free sectors with it
        {600000000, 8, 512, 2400000000u},  // 2.4 TB: the free sectors pass 32 bits
        {3000000000u, 8, 4096, 0xFFFFFFFFu},
        {0, 8, 512, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(volume_space_kilobytes(c.clusters, c.sectors, c.bytes), c.kilobytes) << c.clusters;
}
