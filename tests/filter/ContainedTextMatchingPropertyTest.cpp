// The search through raw bytes with foldings and encodings must answer as
// "decode the whole file in its encoding, fold it, look for the folded
// text": made-up contents from the pieces where the foldings and encodings
// are hard (sound marks, widths, kana, trail bytes, cut characters).
#include <gtest/gtest.h>

#include <QString>

#include <random>

#include "EncodedText.h"
#include "search/ContainedText.h"
#include "util/TextDecode.h"
#include "util/TextFold.h"

namespace containedtextmatchingproperty {
namespace {

// Draws all test data from one seeded generator. The calls must keep their order and number, since
// an added draw changes every later case.
class Maker {
public:
    explicit Maker(unsigned seed) : m_random(seed) {}

    // A number from 0 to n - 1; n must be above zero, so callers check for empty text or add one
    // to a size first.
    int below(int n) { return int(m_random() % unsigned(n)); }

    QString text()
    {
        static const char16_t *const pieces[] = {
            u"ﾃﾞｰﾀ", u"データ", u"でーた", u"ｶﾞ", u"ﾞ", u"ﾟ", u"ﾊﾟ", u"ｳﾞ", u"ｱ", u"ア", u"あ", u"ゔ", u"ヴ",
            u"ァ", u"ー", u"ｰ", u"　", u" ", u"表", u"ソ", u"\\", u"＼", u"ＡＢＣ", u"ａｂｃ", u"abc", u"ABC",
            u"Σσ", u"日本", u"\n", u"\u212A", u"１", u"￥", u"¥",
        };
        QString text;
        // Up to nine pieces; zero gives an empty text, which is a case worth searching too.
        const int count = below(10);
        for (int i = 0; i < count; ++i)
            text += QString::fromUtf16(pieces[below(int(std::size(pieces)))]);
        return text;
    }

    // A stretch of the text, sometimes written another way.
    QString needle(const QString &text)
    {
        if (text.isEmpty() || below(6) == 0)
            return QStringLiteral("ﾃﾞ");
        const qsizetype from = below(int(text.size()));
        // One to four UTF-16 units, fewer where the text ends sooner.
        QString needle = text.mid(from, 1 + below(4));
        // Cutting by units can split a surrogate pair, and half a character is no sensible thing
        // to look for.
        if (needle.back().isHighSurrogate() || needle.front().isLowSurrogate())
            return QStringLiteral("abc");
        switch (below(4)) {
        case 0:
            return needle.toUpper();
        case 1:
            return needle.toLower();
        case 2:
            // The folded text is made twice, for its data and its length. Both temporaries live
            // until the full expression ends, so the pointer stays valid during the conversion.
            return QString::fromUcs4(TextFold::foldText(needle, {true, true, true}).data(),
                                     qsizetype(TextFold::foldText(needle, {true, true, true}).size()));
        default:
            return needle;
        }
    }

    // The text in some encoding, now and then spoilt at an end.
    QByteArray content(const QString &text)
    {
        static constexpr TextEncoding encodings[] = {TextEncoding::Utf8,      TextEncoding::Cp932,
                                                     TextEncoding::EucJp,     TextEncoding::Iso2022Jp,
                                                     TextEncoding::Utf16Le,   TextEncoding::Utf16Be};
        // Text the drawn encoding cannot express is written as UTF-8 instead.
        QByteArray bytes = testsupport::encodedAs(text, encodings[below(6)]).value_or(text.toUtf8());
        // Half of the draws leave the bytes whole. The others add a high byte at the end, cut the
        // last byte off, or insert a random byte at any position, the end included.
        switch (below(6)) {
        case 0:
            bytes.append(char(0x80 + below(0x80)));
            break;
        case 1:
            bytes.chop(1);
            break;
        case 2:
            bytes.insert(below(int(bytes.size()) + 1), char(below(256)));
            break;
        default:
            break;
        }
        return bytes;
    }

    TextMatching matching()
    {
        TextMatching matching;
        matching.foldWidth = below(2);
        matching.foldKana = below(2);
        matching.ignoreCase = below(2);
        const int set = below(4);
        // A quarter of the draws use the default set and a quarter a random mask that is never
        // empty; the other half take all encodings.
        matching.encodings = set == 0 ? TextEncodings() : set == 1 ? TextEncodings(quint8(1 + below(31)))
                                                                    : TextEncodings::all();
        return matching;
    }

private:
    std::mt19937 m_random;
};

} // namespace

TEST(ContainedTextMatchingProperty, agreesWithDecodingAndFoldingTheWholeFile)
{
    Maker maker(20240401);
    // Tiny blocks make characters and matches fall across block edges, where a search that works
    // piece by piece has to carry state over.
    const size_t blocks[] = {1, 2, 3, 5, 16, 4096};
    int found = 0;
    for (int round = 0; round < 10000; ++round) {
        const QString text = maker.text();
        const QString needle = maker.needle(text);
        const QByteArray bytes = maker.content(text);
        const TextMatching matching = maker.matching();
        const size_t block = blocks[maker.below(int(std::size(blocks)))];
        // The reference answer: decode everything at once, then search the text. When no encoding
        // fits, the answer is false whatever the needle is.
        const DecodedText decoded = decodeFileTextIn(bytes, matching.encodings);
        const bool expected
            = decoded.encoding && TextFold::findIn(decoded.text, needle, matching.textFolding()).has_value();
        found += expected;
        ContainedText contained(needle, matching, block);
        // Stops at the first disagreement and prints the bytes, needle, options and block size,
        // enough to repeat that case alone.
        ASSERT_EQ(contained.bytesContain(bytes), expected)
            << "bytes " << bytes.toHex(' ').toStdString() << " needle " << needle.toUtf8().toHex(' ').toStdString()
            << " width " << matching.foldWidth << " kana " << matching.foldKana << " case " << matching.ignoreCase
            << " encodings " << int(matching.encodings.bits()) << " block " << block;
    }
    // Agreement proves little if nearly all answers are the same, so between a quarter and three
    // quarters of the 10000 rounds must be hits.
    EXPECT_GT(found, 2500);
    EXPECT_LT(found, 7500);
}

} // namespace containedtextmatchingproperty
