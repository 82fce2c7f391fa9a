// Boxing and conversion rules at their boundaries.
#include <cstring>

#include "core/strings.h"
#include "core/value.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using tolvar::test::expect_error;

class Conversions : public tolvar::test::ZonesTest {};

TEST_F(Conversions, LongBoxingBoundaries) {
    // Fixnums run from -8388607 to 8388606. The next value on either side is boxed, and the boxed
    // cell must carry the raw-word header as well as the tag.
    struct Case {
        int32_t n;
        uint32_t tag;
    } cases[] = {
        {0, T_INTEGER},           {8388606, T_INTEGER},   {-8388607, T_INTEGER}, {8388607, T_LONG},
        {-8388608, T_LONG},       {INT32_MAX, T_LONG},    {INT32_MIN, T_LONG},   {-1, T_INTEGER},
    };
    for (const Case& c : cases) {
        Value v = long_to_value(c.n);
        EXPECT_EQ(tag_of(v), c.tag) << c.n;
        EXPECT_EQ(value_to_long(v), c.n) << c.n;
        if (c.tag == T_LONG) {
            EXPECT_EQ(cell_of(v)->word0, RAW_WORD_HEADER) << c.n;
        }
    }
}

TEST_F(Conversions, UnsignedBoxingBoundaries) {
    // Unsigned values pass through three forms: fixnum, signed box, unsigned box. The last starts
    // at 2147483647 already, so that number is a T_ULONG here but a T_LONG when it comes from
    // long_to_value.
    struct Case {
        uint32_t n;
        uint32_t tag;
    } cases[] = {
        {0, T_INTEGER},          {8388606, T_INTEGER},     {8388607, T_LONG},           {2147483646u, T_LONG},
        {2147483647u, T_ULONG},  {2147483648u, T_ULONG},   {4294967295u, T_ULONG},
    };
    for (const Case& c : cases) {
        Value v = ulong_to_value(c.n);
        EXPECT_EQ(tag_of(v), c.tag) << c.n;
        EXPECT_EQ(value_to_ulong(v), c.n) << c.n;
    }
}

TEST_F(Conversions, RefusedConversionsRaiseErrorTwoWithTheValue) {
    Value minus_one = make_fixnum(-1);
    expect_error(ERR_TYPE, minus_one, [&] { value_to_ulong(minus_one); });
    // -9000000 is below the fixnum range, so this tries the boxed path for negative numbers, where
    // the line above tried the fixnum one.
    Value negative_long = long_to_value(-9000000);
    expect_error(ERR_TYPE, negative_long, [&] { value_to_ulong(negative_long); });
    // Digits in a string are not parsed: a string is refused like any other value that is not a
    // number, and is itself the culprit.
    Value s = make_string_from_c("12");
    expect_error(ERR_TYPE, s, [&] { value_to_long(s); });
    expect_error(ERR_TYPE, nil, [&] { value_to_long(nil); });
}

TEST_F(Conversions, UnsignedShort) {
    EXPECT_EQ(value_to_ushort(make_fixnum(65535)), 65535);
    EXPECT_EQ(value_to_ushort(make_fixnum(0)), 0);
    EXPECT_EQ(value_to_ushort(nil), 0);  // the tag is not checked: nil reads as 0
    // These lie just outside the accepted range of 0 to 65535, one on each side.
    Value big = make_fixnum(65536), minus = make_fixnum(-1);
    expect_error(ERR_TYPE, big, [&] { value_to_ushort(big); });
    expect_error(ERR_TYPE, minus, [&] { value_to_ushort(minus); });
}

TEST_F(Conversions, DoubleToIntegerTruncatesTowardZero) {
    EXPECT_EQ(double_to_integer(-2.9), make_fixnum(-2));
    EXPECT_EQ(double_to_integer(2.9), make_fixnum(2));
    // 4294967297 is 2^32 + 1, so the low 32 bits hold 1. In the next case 3e9 has its top bit set
    // and reads back as -1294967296.
    EXPECT_EQ(value_to_long(double_to_integer(4294967297.0)), 1);  // low 32 bits
    EXPECT_EQ(value_to_long(double_to_integer(3e9)), static_cast<int32_t>(3000000000u));
}

TEST_F(Conversions, FourCharacterCodes) {
    // The first character goes in the lowest byte, so the code laid out in memory on a
    // little-endian machine spells the text in order.
    const uint32_t text_code = 'T' | ('E' << 8) | ('X' << 16) | ('T' << 24);
    Value s = ostype_to_value(text_code);
    EXPECT_STREQ(string_chars(s), "TEXT");
    EXPECT_EQ(value_to_ostype(s), text_code);
    // A zero byte ends the string early.
    EXPECT_STREQ(string_chars(ostype_to_value('A' | ('B' << 8))), "AB");
    // A short string is padded with zero bytes.
    EXPECT_EQ(value_to_ostype(make_string_from_c("ab")), uint32_t('a' | ('b' << 8)));
    EXPECT_EQ(value_to_ostype(make_string_from_c("")), 0u);
}

TEST_F(Conversions, CountedStringsHoldAtMost255Characters) {
    std::string long_text(1000, 'x');
    // The length lives in a single byte, so 1000 characters are cut to 255: byte 0 holds the count
    // and byte 255 the last character kept.
    Value s = make_string_from_c(long_text.c_str());
    uint8_t* counted = string_to_pascal(s);
    EXPECT_EQ(counted[0], 255);
    EXPECT_EQ(counted[255], 'x');
    uint8_t* c_counted = c_string_to_pascal("hello");
    EXPECT_EQ(c_counted[0], 5);
    EXPECT_EQ(std::memcmp(c_counted + 1, "hello", 5), 0);
    // The two buffers are distinct.
    EXPECT_NE(counted, c_counted);
    // A repeated conversion gives the full count again after the other function has been used in
    // between.
    EXPECT_EQ(string_to_pascal(s)[0], 255);
}

TEST_F(Conversions, ByteSwapsAndPointers) {
    // The mask keeps the low 16 bits, so the comparison does not depend on how the result is
    // widened to int.
    EXPECT_EQ(swap16(0x1234) & 0xFFFF, 0x3412);
    EXPECT_EQ(swap32(0x12345678), 0x78563412u);
    int x = 0;
    Value p = make_plain_pointer(&x);
    EXPECT_EQ(tag_of(p), T_POINTER);
    EXPECT_EQ(cell_of(p)->word0, POINTER_HEADER);
    EXPECT_EQ(cell_data_pointer<int>(p), &x);
    // The kind is stored in the header word beside the pointer header. A plain pointer adds
    // nothing there, which is why its header equals POINTER_HEADER exactly.
    Value h = make_pointer_value(&x, PK_HANDLE);
    EXPECT_EQ(cell_of(h)->word0, POINTER_HEADER | PK_HANDLE);
    EXPECT_STREQ(pointer_kind_name(pointer_kind(h)), "handle");
    EXPECT_STREQ(pointer_kind_name(PK_DRAG_INFO), "drag-info");
}

TEST_F(Conversions, ArgumentVectors) {
    uint8_t bytes[16];
    // The integers mix a fixnum with two boxed longs, and 3 + 10000000 - 9999998 is 5. The end
    // marker is what stops the sum, as no count is passed.
    Value args[] = {make_plain_pointer(bytes), make_fixnum(3), long_to_value(10000000), long_to_value(-10000000 + 2), end_marker};
    // The sum starts past the pointer, which is not an integer. pointer_plus_offsets takes the
    // whole vector, uses the first element as the base and adds the same 5.
    EXPECT_EQ(sum_integer_arguments(args + 1), 5);
    EXPECT_EQ(pointer_plus_offsets(args), bytes + 5);
}
