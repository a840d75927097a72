/*
 * Prepares a search text once, as UTF-8 bytes, code page 932 bytes and UTF-16 units with their
 * failure table. Both byte forms are built first, because sameBytes and keep are derived from
 * them. An empty text leaves the defaults.
 */
#include "search/TextNeedle.h"

#include <algorithm>

#include "search/Cp932Tokens.h"

namespace {

bool holdsLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Steps over both halves of a pair, so the low half is not taken for a lone one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

std::vector<int> failureTable(const std::u16string &units)
{
    std::vector<int> failure(units.size() + 1, 0);
    failure[0] = -1;
    int k = -1;
    for (size_t i = 0; i < units.size(); ++i) {
        // Falls back to ever shorter prefixes until one can be extended; the -1 in front ends the
        // loop. "aab" gives -1, 0, 1, 0.
        while (k >= 0 && units[size_t(k)] != units[i])
            k = failure[size_t(k)];
        failure[i + 1] = ++k;
    }
    return failure;
}

TextNeedle::Cp932Form cp932FormOf(const QString &text, QByteArray &bytes)
{
    const cp932::TokenTable &table = cp932::TokenTable::instance();
    bool ambiguous = false;
    for (QChar c : text) {
        const auto encoding = table.encodingOf(c.unicode());
        if (!encoding)
            return TextNeedle::Cp932Form::Absent;
        // The loop goes on after an ambiguous character, since a later one without any encoding
        // still makes the result Absent.
        ambiguous = ambiguous || encoding->ambiguous;
        if (!ambiguous)
            bytes.append(encoding->bytes.data(), encoding->length);
    }
    if (ambiguous) {
        bytes.clear();
        return TextNeedle::Cp932Form::Characters;
    }
    return TextNeedle::Cp932Form::Bytes;
}

} // namespace

TextNeedle::TextNeedle(const QString &text)
{
    empty = text.isEmpty();
    if (empty)
        return;
    if (!holdsLoneSurrogate(text)) {
        utf8 = text.toUtf8();
        utf8StartsWithBom = utf8->startsWith("\xEF\xBB\xBF");
    }
    cp932Form = cp932FormOf(text, cp932Bytes);
    sameBytes = utf8 && cp932Form == Cp932Form::Bytes && *utf8 == cp932Bytes;
    units.assign(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
    failure = failureTable(units);
    const qsizetype longest = std::max(utf8 ? utf8->size() : 0, cp932Bytes.size());
    // A hit that crosses into the next block has at least one byte there, so a longest form of 5
    // bytes needs 4 kept.
    keep = longest > 0 ? size_t(longest - 1) : 0;
}
