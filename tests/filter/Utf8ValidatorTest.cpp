/*
 * Checks that Utf8Validator gives the same verdict however its input is divided. Fixed byte
 * strings with known answers are run with the cut at each position, then random mixtures are
 * compared with Qt's own check. Both tests go through one helper, which feeds a fresh validator
 * twice and asks for the verdict after the second piece.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QByteArrayView>

#include <random>

#include "util/Utf8Validator.h"

namespace {

// Fed in two pieces split at `cut`, so that every sequence is also seen cut
// in the middle.
bool validWhenSplit(const QByteArray &bytes, qsizetype cut)
{
    Utf8Validator validator;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    validator.feed(data, size_t(cut));
    validator.feed(data + cut, size_t(bytes.size() - cut));
    return validator.validAtEnd();
}

} // namespace

TEST(Utf8Validator, sequencesAtEveryCut)
{
    struct Case {
        QByteArray bytes;
        bool valid;
    };
    // A literal converted to QByteArray ends at its first NUL, so the row with one inside passes
    // its length, 3. ED 9F BF and ED A0 80 are neighbours on either side of a limit.
    const Case cases[] = {
        {"", true},
        {"plain ascii text that is longer than sixteen bytes", true},
        {QByteArray("a\0b", 3), true},
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xC0\x80", false},             // overlong NUL
        {"\xC1\xBF", false},
        {"\xE0\xA0\x80", true},
        {"\xE0\x9F\xBF", false},         // overlong below U+0800
        {"\xED\x9F\xBF", true},
        {"\xED\xA0\x80", false},         // surrogate
        {"\xEF\xBF\xBF", true},
        {"\xF0\x90\x80\x80", true},
        {"\xF0\x8F\xBF\xBF", false},     // overlong below U+10000
        {"\xF4\x8F\xBF\xBF", true},
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xE6\x97\xA5", true},
        {"\xE6\x97", false},             // cut short at the end
        {"\xE6\x97x", false},
        {"\x80", false},
        {"abc\xFF", false},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E and more text after it \xE6\x97\xA5", true},
    };
    for (const Case &c : cases) {
        // The cuts at 0 and at the full size leave one piece empty, so a three-byte sequence is
        // run four times.
        for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
            SCOPED_TRACE(c.bytes.toHex(' ').toStdString() + " cut " + std::to_string(cut));
            EXPECT_EQ(validWhenSplit(c.bytes, cut), c.valid);
        }
    }
}

TEST(Utf8Validator, agreesWithQtOnRandomText)
{
    std::mt19937 random(5);
    // Pieces that are invalid alone can join into valid text: C2 followed by 80 is a complete
    // two-byte sequence.
    const char *const pieces[] = {"a", "0123456789abcdef", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80",
                                  "\x80", "\xED\xA0\x80", "\xE0\x80", "\xFF", "\xC2"};
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        for (int i = int(random() % 20); i > 0; --i)
            bytes += pieces[random() % std::size(pieces)];
        const qsizetype cut = bytes.isEmpty() ? 0 : qsizetype(random() % size_t(bytes.size() + 1));
        ASSERT_EQ(validWhenSplit(bytes, cut), QByteArrayView(bytes).isValidUtf8()) << bytes.toHex(' ').constData();
    }
}
