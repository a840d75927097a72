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

// One character as text. QString::fromUcs4 would take a U+FEFF for a byte
// order mark and drop it.
QString characterText(char32_t c)
{
    return QStringView(QChar::fromUcs4(c)).toString();
}

void appendUtf16(QByteArray &bytes, char16_t unit, bool little)
{
    const char low = char(unit & 0xFF);
    const char high = char(unit >> 8);
    bytes.append(little ? low : high);
    bytes.append(little ? high : low);
}

// The characters' byte forms in a table, one after another; nothing when
// some character has none or several.
template <typename FormOf>
std::optional<QByteArray> uniqueForms(const QString &text, FormOf &&formOf)
{
    QByteArray bytes;
    for (QChar c : text) {
        const auto form = formOf(c.unicode());
        if (!form || form->ambiguous)
            return std::nullopt;
        bytes.append(reinterpret_cast<const char *>(form->bytes.data()), form->length);
    }
    return bytes;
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
    case TextEncoding::Cp932:
        return uniqueForms(text, [](char16_t c) { return cp932::TokenTable::instance().encodingOf(c); });
    case TextEncoding::EucJp:
        return uniqueForms(text, [](char16_t c) { return eucjp::Table::instance().encodingOf(c); });
    case TextEncoding::Iso2022Jp:
        break;
    }
    return std::nullopt;
}

using Prefix = TextNeedle::Prefix;

Prefix prefixOf(const unsigned char *bytes, int length)
{
    Prefix prefix;
    prefix.length = quint8(std::min(length, int(prefix.bytes.size())));
    std::copy_n(bytes, prefix.length, prefix.bytes.begin());
    for (int i = 0; i < prefix.length; ++i) {
        prefix.value |= quint32(prefix.bytes[size_t(i)]) << (8 * i);
        prefix.mask |= quint32(0xFF) << (8 * i);
    }
    return prefix;
}

// For each character, the byte sequences giving it (or beginning the text
// giving it): read once from the tables, as every needle asks.
using PrefixTable = QHash<char16_t, std::vector<Prefix>>;

const PrefixTable &cp932Prefixes()
{
    static const PrefixTable prefixes = [] {
        PrefixTable all;
        cp932::TokenTable::instance().forEachToken(
            [&](const unsigned char *bytes, int length, const cp932::Token &token) {
                for (const cp932::TokenText &text : token.text) {
                    if (text.length > 0)
                        all[text.units[0]].push_back(prefixOf(bytes, length));
                }
            });
        return all;
    }();
    return prefixes;
}

const PrefixTable &eucJpPrefixes()
{
    static const PrefixTable prefixes = [] {
        PrefixTable all;
        eucjp::Table::instance().forEachCharacter([&](const unsigned char *bytes, int length, char16_t c) {
            all[c].push_back(prefixOf(bytes, length));
        });
        return all;
    }();
    return prefixes;
}

void appendUnits(std::vector<Prefix> &prefixes, char32_t c, TextEncoding encoding)
{
    QByteArray bytes;
    if (encoding == TextEncoding::Utf8) {
        bytes = characterText(c).toUtf8();
    } else {
        const bool little = encoding == TextEncoding::Utf16Le;
        if (QChar::requiresSurrogates(c)) {
            appendUtf16(bytes, QChar::highSurrogate(c), little);
            appendUtf16(bytes, QChar::lowSurrogate(c), little);
        } else {
            appendUtf16(bytes, char16_t(c), little);
        }
    }
    prefixes.push_back(prefixOf(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size())));
}

// The byte sequences a character of `starting` may begin with.
std::vector<Prefix> prefixesOf(TextEncoding encoding, const std::vector<char32_t> &starting)
{
    std::vector<Prefix> prefixes;
    for (char32_t c : starting) {
        switch (encoding) {
        case TextEncoding::Utf8:
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            if (!QChar::isSurrogate(c))
                appendUnits(prefixes, c, encoding);
            break;
        case TextEncoding::Cp932:
        case TextEncoding::EucJp: {
            const PrefixTable &table = encoding == TextEncoding::Cp932 ? cp932Prefixes() : eucJpPrefixes();
            if (c <= 0xFFFF) {
                const std::vector<Prefix> forms = table.value(char16_t(c));
                prefixes.insert(prefixes.end(), forms.begin(), forms.end());
            }
            break;
        }
        case TextEncoding::Iso2022Jp:
            // Before its first escape a JIS text is ASCII.
            if (c < 0x80) {
                const auto byte = static_cast<unsigned char>(c);
                prefixes.push_back(prefixOf(&byte, 1));
            }
            break;
        }
    }
    return prefixes;
}

// The bytes every hit holds: the longest run of folded characters that only
// the character itself folds to and that has one byte form (a kanji, say).
void setRequiredBytes(TextNeedle::Form &form, TextEncoding encoding, const std::u32string &folded,
                      const std::vector<std::vector<char32_t>> &starting)
{
    QByteArray run;
    size_t runStart = 0;
    for (size_t i = 0; i < folded.size(); ++i) {
        std::optional<QByteArray> bytes;
        if (starting[i].size() == 1)
            bytes = byteForm(encoding, characterText(folded[i]));
        if (!bytes) {
            run.clear();
            continue;
        }
        if (run.isEmpty())
            runStart = i;
        run += *bytes;
        if (run.size() >= 2 && run.size() > form.required.size()) {
            form.required = run;
            form.requiredAfter = runStart * widestCharacter(encoding);
        }
    }
}

// The starts of a form; more prefixes than a few are not worth trying first.
void setStarts(TextNeedle::Form &form, TextEncoding encoding, const std::vector<char32_t> &starting)
{
    constexpr size_t mostPrefixes = 12;
    form.prefixes = prefixesOf(encoding, starting);
    for (const Prefix &prefix : form.prefixes)
        form.starts.add(prefix.bytes[0]);
    if (form.prefixes.size() > mostPrefixes)
        form.prefixes.clear();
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
            setStarts(form, encoding, starting[0]);
            form.prefixes.clear(); // its candidates are compared byte by byte anyway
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
        setStarts(form, encoding, starting[0]);
        setRequiredBytes(form, encoding, folded, starting);
        form.reach = (folded.size() + 1) * widestCharacter(encoding);
        keep = std::max(keep, form.reach);
    }
    keep = keep > 0 ? keep - 1 : 0;
}
