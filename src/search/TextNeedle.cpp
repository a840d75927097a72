#include "search/TextNeedle.h"

#include <QChar>
#include <QHash>

#include <algorithm>

#include "util/Cp932Tokens.h"
#include "util/EucJp.h"
#include "util/Iso2022Jp.h"

namespace {

std::vector<int> failureTable(const std::u32string &folded)
{
    std::vector<int> failure(folded.size() + 1, 0);
    failure[0] = -1;
    int k = -1;
    for (size_t i = 0; i < folded.size(); ++i) {
        while (k >= 0 && folded[size_t(k)] != folded[i])
            k = failure[size_t(k)];
        failure[i + 1] = ++k;
    }
    return failure;
}

// The most bytes one folded character takes: a half-width katakana and its
// sound mark in UTF-8 are six, in EUC-JP four.
size_t widestCharacter(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return 6;
    case TextEncoding::Cp932:
        return 2;
    default:
        return 4;
    }
}

// Whether some text in the encoding can hold the character.
bool encodes(TextEncoding encoding, char32_t c)
{
    switch (encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        return true;
    case TextEncoding::Cp932:
        return c <= 0xFFFF && cp932::TokenTable::instance().encodingOf(char16_t(c)).has_value();
    case TextEncoding::EucJp:
        return eucjp::Table::instance().encodingOf(c).has_value();
    case TextEncoding::Iso2022Jp:
        return Iso2022JpDecoder::holds(c);
    }
    return false;
}

void appendUtf16(QByteArray &bytes, char16_t unit, bool little)
{
    const char low = char(unit & 0xFF);
    const char high = char(unit >> 8);
    bytes.append(little ? low : high);
    bytes.append(little ? high : low);
}

// The one byte form of an unfolded text, or nothing when some character has
// none or several.
std::optional<QByteArray> byteForm(TextEncoding encoding, const QString &text)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        QByteArray bytes;
        for (QChar c : text)
            appendUtf16(bytes, c.unicode(), encoding == TextEncoding::Utf16Le);
        return bytes;
    }
    case TextEncoding::Cp932: {
        QByteArray bytes;
        for (QChar c : text) {
            const auto form = cp932::TokenTable::instance().encodingOf(c.unicode());
            if (!form || form->ambiguous)
                return std::nullopt;
            bytes.append(form->bytes.data(), form->length);
        }
        return bytes;
    }
    case TextEncoding::EucJp: {
        QByteArray bytes;
        for (QChar c : text) {
            const auto form = eucjp::Table::instance().encodingOf(c.unicode());
            if (!form || form->ambiguous)
                return std::nullopt;
            bytes.append(reinterpret_cast<const char *>(form->bytes.data()), form->length);
        }
        return bytes;
    }
    case TextEncoding::Iso2022Jp:
        break;
    }
    return std::nullopt;
}

// For each character, the bytes that the sequences giving it begin with:
// read once from the tables, as every needle asks.
using FirstBytes = QHash<char16_t, QByteArray>;

void noteFirstByte(FirstBytes &firstBytes, char16_t c, unsigned char first)
{
    QByteArray &bytes = firstBytes[c];
    if (!bytes.contains(char(first)))
        bytes.append(char(first));
}

const FirstBytes &cp932FirstBytes()
{
    static const FirstBytes firstBytes = [] {
        FirstBytes all;
        cp932::TokenTable::instance().forEachToken([&](unsigned char first, const cp932::Token &token) {
            for (const cp932::TokenText &text : token.text) {
                if (text.length > 0)
                    noteFirstByte(all, text.units[0], first);
            }
        });
        return all;
    }();
    return firstBytes;
}

const FirstBytes &eucJpFirstBytes()
{
    static const FirstBytes firstBytes = [] {
        FirstBytes all;
        eucjp::Table::instance().forEachCharacter(
            [&](unsigned char first, char16_t c) { noteFirstByte(all, c, first); });
        return all;
    }();
    return firstBytes;
}

void addFirstBytes(ByteSet &starts, const FirstBytes &firstBytes, const std::vector<char32_t> &starting)
{
    for (char32_t c : starting) {
        if (c > 0xFFFF)
            continue;
        for (char byte : firstBytes.value(char16_t(c)))
            starts.add(static_cast<unsigned char>(byte));
    }
}

// The bytes that a character of `starting` begins with in the encoding.
ByteSet startBytes(TextEncoding encoding, const std::vector<char32_t> &starting)
{
    ByteSet starts;
    switch (encoding) {
    case TextEncoding::Utf8:
        for (char32_t c : starting) {
            const QByteArray bytes = QString::fromUcs4(&c, 1).toUtf8();
            if (!QChar::isSurrogate(c) && !bytes.isEmpty())
                starts.add(static_cast<unsigned char>(bytes[0]));
        }
        break;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        for (char32_t c : starting) {
            const char16_t unit = QChar::requiresSurrogates(c) ? QChar::highSurrogate(c) : char16_t(c);
            starts.add(static_cast<unsigned char>(encoding == TextEncoding::Utf16Le ? unit & 0xFF : unit >> 8));
        }
        break;
    case TextEncoding::Cp932:
        addFirstBytes(starts, cp932FirstBytes(), starting);
        break;
    case TextEncoding::EucJp:
        addFirstBytes(starts, eucJpFirstBytes(), starting);
        break;
    case TextEncoding::Iso2022Jp:
        // Before its first escape a JIS text is ASCII.
        for (char32_t c : starting) {
            if (c < 0x80)
                starts.add(static_cast<unsigned char>(c));
        }
        break;
    }
    return starts;
}

} // namespace

TextNeedle::TextNeedle(const QString &text, const TextMatching &matching)
    : folding(matching.textFolding()), encodings(matching.encodings)
{
    empty = text.isEmpty();
    if (empty)
        return;
    // A lone surrogate is held by no text (see TextFold::findIn).
    if (TextFold::holdsLoneSurrogate(text))
        return;
    folded = TextFold::foldText(text, folding);
    failure = failureTable(folded);
    utf8StartsWithBom = text.startsWith(QChar(0xFEFF));

    std::vector<std::vector<char32_t>> starting;
    for (char32_t c : folded)
        starting.push_back(TextFold::charactersStarting(c, folding));
    // A sound mark on its own may be the second half of a character that
    // starts before it, so the search reads every character.
    const bool startsWithSoundMark = folding.width && (folded[0] == 0x309B || folded[0] == 0x309C);

    for (int e = 0; e < int(forms.size()); ++e) {
        const auto encoding = static_cast<TextEncoding>(e);
        Form &form = forms[size_t(e)];
        if (!encodings.has(encoding))
            continue;
        const bool held = std::all_of(starting.begin(), starting.end(), [&](const std::vector<char32_t> &chars) {
            return std::any_of(chars.begin(), chars.end(), [&](char32_t c) { return encodes(encoding, c); });
        });
        if (!held)
            continue;
        if (encoding == TextEncoding::Iso2022Jp) {
            form.method = Method::Jis;
            form.starts = startBytes(encoding, starting[0]);
            keep = std::max(keep, folded.size());
            continue;
        }
        if (!folding.any()) {
            if (std::optional<QByteArray> bytes = byteForm(encoding, text)) {
                form.method = Method::Bytes;
                form.bytes = *bytes;
                keep = std::max(keep, size_t(bytes->size()));
                continue;
            }
        }
        if (startsWithSoundMark) {
            form.method = Method::Stream;
            continue;
        }
        form.method = Method::Verify;
        form.starts = startBytes(encoding, starting[0]);
        form.reach = (folded.size() + 1) * widestCharacter(encoding);
        keep = std::max(keep, form.reach);
    }
    keep = keep > 0 ? keep - 1 : 0;
}
