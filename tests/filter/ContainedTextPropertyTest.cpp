#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <random>

#include "search/ContainedText.h"
#include "util/TextDecode.h"

// The contained-text test must answer exactly as "decode the whole file,
// then look for the text" does; these compare the two on made-up contents
// built to hit the hard places: Shift_JIS trail bytes that look like ASCII,
// faulty sequences, NUL bytes, hits across block seams.
namespace {

QByteArray toShiftJis(const QString &text)
{
    QStringEncoder encoder("CP932");
    return encoder.encode(text);
}

class ContentMaker {
public:
    explicit ContentMaker(unsigned seed) : m_random(seed) {}

    int below(int n) { return int(m_random() % unsigned(n)); }

    QByteArray fragment(int style, const QString &needle)
    {
        static const char *const ascii[] = {"abc", "ABC", "\\", "@", "A", "x y", "\n", "NEEDLE", "[]"};
        static const char *const japanese[] = {"表", "ソ", "ア", "日本", "≒", "纊", "ｱｲ", "＼", "〜", "∵", "Ⅰ"};
        switch (style == 0 ? below(4) : below(11)) {
        case 0:
            return ascii[below(std::size(ascii))];
        case 1:
            return QByteArray(japanese[below(std::size(japanese))]);
        case 2:
            return below(2) ? needle.toUtf8() : toShiftJis(needle);
        case 3: {
            static const char controls[] = {'\0', '\x1A', '\x1C', '\x7F', '\t'};
            return QByteArray(1, controls[below(std::size(controls))]);
        }
        case 4:
            return toShiftJis(QString::fromUtf8(japanese[below(std::size(japanese))]));
        case 5: // any lead byte and any trail byte, mapped or not
            return QByteArray({char(0x81 + below(0x1F)), char(0x40 + below(0xBD))});
        case 6: // a lead byte and whatever follows
            return QByteArray(1, char(below(2) ? 0x81 + below(0x1F) : 0xE0 + below(0x1D)));
        case 7: {
            static const char faulty[] = {'\x80', '\xA0', '\xFD', '\xFE', '\xFF'};
            return QByteArray(1, faulty[below(std::size(faulty))]);
        }
        case 8:
            return QByteArray(1, char(below(256)));
        case 9:
            return "\xEF\xBB\xBF";
        default:
            return "\xF0\x9F\x98\x80"; // outside the basic plane
        }
    }

    // Style 0 keeps to valid UTF-8 (mostly); the others mix everything.
    QByteArray content(const QString &needle)
    {
        const int style = below(3);
        QByteArray bytes;
        if (below(5) == 0)
            bytes = "\xEF\xBB\xBF";
        const int pieces = below(12);
        for (int i = 0; i < pieces; ++i)
            bytes += fragment(style, needle);
        return bytes;
    }

    QString needle(const QByteArray &pool)
    {
        // fromUtf8 drops one byte order mark in front, hence the doubled one.
        static const char *const fixed[] = {"\\", "@", "A", "abc", "ABC", "ア", "表", "≒", "纊", "日本", "ｱ",
                                            "\xEF\xBF\xBD", "\x1A", "\x1C", "\x7F", "\xEF\xBB\xBF\xEF\xBB\xBFx", "NEEDLE",
                                            "\xF0\x9F\x98\x80", "b\\", "\xEF\xBF\xBD" "A"};
        if (below(3) == 0) {
            // A piece of some decoded text, whole characters only.
            const QString text = decodeFileText(pool);
            if (!text.isEmpty()) {
                qsizetype from = below(int(text.size()));
                qsizetype length = 1 + below(4);
                if (text[from].isLowSurrogate())
                    --from;
                length = qMin(length, text.size() - from);
                if (text[from + length - 1].isHighSurrogate())
                    ++length;
                return text.mid(from, length);
            }
        }
        if (below(8) == 0)
            return QString::fromUtf8("a\0b", 3);
        return QString::fromUtf8(fixed[below(std::size(fixed))]);
    }

private:
    std::mt19937 m_random;
};

bool referenceContains(const QByteArray &bytes, const QString &needle)
{
    return decodeFileText(bytes).contains(needle);
}

QString describe(const QByteArray &bytes, const QString &needle, size_t block)
{
    return QStringLiteral("bytes %1 needle %2 block %3")
        .arg(QString::fromLatin1(bytes.toHex(' ')), QString::fromLatin1(needle.toUtf8().toHex(' ')))
        .arg(block);
}

} // namespace

TEST(ContainedTextProperty, agreesWithDecodingTheWholeFile)
{
    ContentMaker maker(20261220);
    const size_t blocks[] = {1, 2, 3, 5, 16, ContainedText::defaultBlockSize};
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString needle = maker.needle(maker.content(QString()));
        const QByteArray bytes = maker.content(needle);
        const size_t block = blocks[maker.below(std::size(blocks))];
        const bool expected = referenceContains(bytes, needle);
        found += expected;
        ContainedText contained(needle, {}, block);
        ASSERT_EQ(contained.bytesContain(bytes), expected) << qPrintable(describe(bytes, needle, block));
    }
    // The cases must not all fall one way.
    EXPECT_GT(found, 4000);
    EXPECT_LT(found, 16000);
}

// The same through real files, where the reading stops at the length seen at
// opening and a block may come back short.
TEST(ContainedTextProperty, agreesOnRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ContentMaker maker(7);
    const QString path = dir.filePath("content.txt");
    for (int round = 0; round < 500; ++round) {
        const QString needle = maker.needle(maker.content(QString()));
        const QByteArray bytes = maker.content(needle);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ContainedText contained(needle, {}, size_t(1 + maker.below(7)));
        ASSERT_EQ(contained.fileContains(path), referenceContains(bytes, needle))
            << qPrintable(describe(bytes, needle, 0));
    }
}
