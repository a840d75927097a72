/*
 * Checks the little-endian helpers on several kinds of byte container. Reads and stores must
 * refuse a range that does not lie wholly inside the buffer, and appended values must come out
 * lowest byte first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QByteArray>

#include "platform/LittleEndian.h"

// Reads stop at the buffer's end instead of reading past it.
TEST(LittleEndian, ReadsOnlyWhatLiesInside)
{
    const std::string bytes("\x01\x02\x03\x04\x05\x06\x07\x08\xFF", 9);
    struct Case {
        size_t at, count;
        std::optional<uint64_t> value;
    };
    // Reading no bytes at the very end, {9, 0}, is allowed and gives 0, but one place further is
    // not. With size_t(-1) and 2 the sum wraps round to 1, so a plain check of at + count would
    // let it through. {0, 9} fits the buffer but not a uint64_t.
    const Case cases[] = {
        {0, 2, 0x0201},
        {0, 4, 0x04030201},
        {0, 8, 0x0807060504030201},
        {8, 1, 0xFF},
        {7, 2, 0xFF08},
        {8, 2, std::nullopt},
        {9, 1, std::nullopt},
        {9, 0, 0},
        {10, 0, std::nullopt},
        {size_t(-1), 2, std::nullopt},
        {0, 9, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << "+" << c.count);
        EXPECT_EQ(le::readUnsigned(le::bytesOf(bytes), c.at, c.count), c.value);
    }
    // Only one byte is left at 8, and the short form gives 0 where readUnsigned gives no value.
    EXPECT_EQ(le::u16(bytes, 8), 0u);
    EXPECT_EQ(le::u32(QByteArray(bytes.data(), 4), 0), 0x04030201u);
}

TEST(LittleEndian, WritesAppendAndStoreLowestFirst)
{
    std::vector<unsigned char> out;
    le::append16(out, 0xBEEF);
    le::append32(out, 0x01020304);
    EXPECT_EQ(out, (std::vector<unsigned char>{0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01}));
    QByteArray stored(4, '\0');
    EXPECT_TRUE(le::store16(stored, 2, 0xCAFE));
    // Four bytes from offset 1 would end one past the buffer; the comparison below shows that the
    // refused store wrote nothing.
    EXPECT_FALSE(le::store32(stored, 1, 0x11111111));
    EXPECT_EQ(stored, QByteArray("\0\0\xFE\xCA", 4));
    std::string appended;
    le::append64(appended, 0x0102030405060708);
    EXPECT_EQ(le::u64(appended, 0), 0x0102030405060708u);
}
