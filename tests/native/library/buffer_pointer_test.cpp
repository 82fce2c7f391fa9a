// The one rule for buffer arguments: what each kind of value stands for,
// its bound, and the handle locked only while the buffer is in use.
#include <windows.h>

#include "core/buffer_pointer.h"
#include "core/handles.h"
#include "tests/support/library_test.h"

using namespace tolvar;
using namespace tolvar::test;

// Builds a BufferPointer over one value of each accepted kind and checks the address and bound it
// reports. The first test pushes a table of values through the same boundary checks, the second
// follows a handle's lock count across a scope, and the third expects construction itself to fail
// with ERR_TYPE for values that hold no buffer.
class Buffers : public LibraryTest {};

TEST_F(Buffers, EachKindOfValueAndItsBound) {
    Value text = str("hello");
    Ptr block = NewPtr(16);
    Handle h = NewHandle(10);
    Value memory = make_pointer_value(block, PK_MEMORY_POINTER);
    Value handle = make_pointer_value(reinterpret_cast<void*>(h), PK_HANDLE);
    Value resource = make_pointer_value(reinterpret_cast<void*>(h), PK_RESOURCE);
    Value empty = make_pointer_value(reinterpret_cast<void*>(NewHandle(0)), PK_HANDLE);
    uint8_t native[4];
    Value plain = make_plain_pointer(native);
    struct Case {
        Value buffer;
        uint64_t bound;
    } cases[] = {{text, 5}, {memory, 16}, {handle, 10}, {resource, 10}, {empty, 0}, {plain, BufferPointer::UNBOUNDED}};
    for (const Case& c : cases) {
        BufferPointer b(c.buffer);
        EXPECT_EQ(b.bound(), c.bound) << pointer_kind_name(is_string(c.buffer) ? 0 : pointer_kind(c.buffer));
        if (c.bound != BufferPointer::UNBOUNDED) {
            // The smallest refused count is one past the bound: 6 for the five characters of the
            // string, 1 for the empty handle.
            Value count = num(static_cast<int32_t>(c.bound) + 1);
            expect_error(ERR_TYPE, count, [&] { b.through(c.bound + 1, count); });
        }
        // A count equal to the bound still passes, so 0 is accepted for the empty handle; the
        // unbounded plain pointer is asked for 4, the size of native.
        EXPECT_EQ(b.through(static_cast<int64_t>(c.bound == BufferPointer::UNBOUNDED ? 4 : c.bound), nil), b.bytes());
        expect_error(ERR_TYPE, [&] { b.through(-1, nil); });
    }
    EXPECT_EQ(BufferPointer(text).bytes(), cell_data_bytes(text));
    EXPECT_EQ(BufferPointer(memory).bytes(), block);
    EXPECT_EQ(BufferPointer(plain).bytes(), native);
}

TEST_F(Buffers, AHandleIsLockedWhileInUse) {
    Handle h = NewHandle(8);
    Value handle = make_pointer_value(reinterpret_cast<void*>(h), PK_HANDLE);
    HGLOBAL block;
    {
        BufferPointer b(handle);
        // Finding the global block from the locked address lets the lock count be read again after
        // b is gone.
        block = GlobalHandle(b.bytes());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u);
    }
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
}

TEST_F(Buffers, OtherValuesAreNoBuffers) {
    Value others[] = {num(5), nil, sym("x"), make_pointer_value(nullptr, PK_FILE),
                      make_pointer_value(nullptr, PK_CPP_OBJECT)};
    for (Value v : others) expect_error(ERR_TYPE, v, [&] { BufferPointer b(v); });
}
