/*
 * Translates encodings into the names shown with a text, and sets of encodings to and from
 * comma-separated words. fromList and toList share one table of words and bits, so a word added
 * there is read and written alike. bitOf joins the two enums: both UTF-16 byte orders fall under
 * one bit.
 */
#include "util/TextEncoding.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

struct ListedEncoding {
    const char *word;
    TextEncodings::Bit bit;
};

// The order here is the order toList writes, whatever order fromList read.
constexpr std::array<ListedEncoding, 5> listedEncodings{{{"utf8", TextEncodings::Utf8},
                                                         {"cp932", TextEncodings::Cp932},
                                                         {"eucjp", TextEncodings::EucJp},
                                                         {"jis", TextEncodings::Jis},
                                                         {"utf16", TextEncodings::Utf16}}};

TextEncodings::Bit bitOf(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return TextEncodings::Utf8;
    case TextEncoding::Cp932:
        return TextEncodings::Cp932;
    case TextEncoding::EucJp:
        return TextEncodings::EucJp;
    case TextEncoding::Iso2022Jp:
        return TextEncodings::Jis;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        break;
    }
    return TextEncodings::Utf16;
}

} // namespace

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Cp932:
        return QStringLiteral("Shift_JIS");
    case TextEncoding::EucJp:
        return QStringLiteral("EUC-JP");
    case TextEncoding::Iso2022Jp:
        return QStringLiteral("ISO-2022-JP");
    case TextEncoding::Utf16Le:
        return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16Be:
        break;
    }
    return QStringLiteral("UTF-16BE");
}

bool TextEncodings::has(TextEncoding encoding) const
{
    return has(bitOf(encoding));
}

std::optional<TextEncodings> TextEncodings::fromList(const QString &list)
{
    quint8 bits = 0;
    for (const QString &part : list.split(u',', Qt::SkipEmptyParts)) {
        // Case and blanks around a word do not matter: "UTF8, jis" gives 1 | 8 = 9. A part of
        // blanks only is not skipped like an empty one; it trims to an empty word and the list is
        // refused.
        const QString word = part.trimmed().toLower();
        if (word == u"all") {
            bits |= AllBits;
            // The rest is still checked, so "all,xyz" is refused.
            continue;
        }
        bool known = false;
        for (const ListedEncoding &listed : listedEncodings) {
            if (word == QLatin1String(listed.word)) {
                bits |= listed.bit;
                known = true;
            }
        }
        if (!known)
            return std::nullopt;
    }
    // An empty list or one of commas alone gets here with no bit set.
    if (bits == 0)
        return std::nullopt;
    return TextEncodings(bits);
}

QString TextEncodings::toList() const
{
    // The full set is written as its five words, not as "all"; the empty set gives an empty
    // string, which fromList refuses.
    QStringList words;
    for (const ListedEncoding &listed : listedEncodings) {
        if (has(listed.bit))
            words << QLatin1String(listed.word);
    }
    return words.join(u',');
}
