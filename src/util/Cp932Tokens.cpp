#include "util/Cp932Tokens.h"

#include "platform/Cp932.h"

namespace cp932 {
namespace {

// A lone lead byte at the end is faulty and holds no 0x1A byte: put after a
// character, it makes the decoder mark faulty bytes with U+FFFD.
constexpr char markingSuffix = char(0x81);

TokenText toTokenText(QStringView text)
{
    // No code page 932 sequence gives more than one unit; two are kept so
    // that a decoder giving a mark plus the byte would still be mirrored.
    TokenText token;
    token.length = quint8(qMin<qsizetype>(text.size(), 2));
    for (int i = 0; i < token.length; ++i)
        token.units[i] = text[i].unicode();
    return token;
}

QString decode(QByteArrayView bytes, bool *clean = nullptr)
{
    return platform::decodeCp932(bytes, clean);
}

} // namespace

const TokenTable &TokenTable::instance()
{
    // A worker a dead mount holds past the end stops before it looks here.
    static const TokenTable table;
    return table;
}

// The character `bytes` as it decodes in each kind of file: after a 0x1A
// byte (never marked), and alone or before a faulty lead byte (marked).
// `after` keeps a lead byte standing alone and is cut off again.
Token TokenTable::tokenOf(QByteArrayView bytes, QByteArrayView after) const
{
    const QByteArray alone = bytes.toByteArray() + after.toByteArray();
    const qsizetype afterLength = decode(after).size();
    Token token;
    bool clean = true;
    QString marked = decode(alone, &clean);
    token.faulty = !clean;
    if (clean) {
        marked = decode(alone + markingSuffix);
        marked.chop(decode(QByteArray(1, markingSuffix)).size());
    }
    marked.chop(afterLength);
    token.text[Marked] = toTokenText(marked);

    QString unmarked = decode(QByteArray(1, '\x1A') + alone).mid(m_unmarkedPrefix.size());
    unmarked.chop(afterLength);
    token.text[Unmarked] = toTokenText(unmarked);
    return token;
}

TokenTable::TokenTable() : m_unmarkedPrefix(decode("\x1A")), m_pair(size_t(leadCount) * 256)
{
    for (int b = 0; b < 256; ++b) {
        if (isLeadByte(b))
            continue;
        const char byte = char(b);
        m_single[b] = tokenOf(QByteArrayView(&byte, 1));
        // The byte 0x1A itself is only ever seen in files that are not marked.
        if (b == 0x1A)
            m_single[b].text[Marked] = m_single[b].text[Unmarked];
        noteEncoding(m_single[b], &byte, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(lead))
            continue;
        const char leadByte = char(lead);
        for (int trail = 0; trail < 256; ++trail) {
            if (!isTrailByte(trail))
                continue;
            const char bytes[2] = {leadByte, char(trail)};
            Token &token = m_pair[leadIndex(lead) * 256 + trail];
            token = tokenOf(QByteArrayView(bytes, 2));
            noteEncoding(token, bytes, 2);
        }
        m_leadAlone[leadIndex(lead)] = tokenOf(QByteArrayView(&leadByte, 1), " ");
        noteAmbiguous(m_leadAlone[leadIndex(lead)]);
        m_leadAtEnd[leadIndex(lead)] = tokenOf(QByteArrayView(&leadByte, 1));
        noteAmbiguous(m_leadAtEnd[leadIndex(lead)]);
    }
}

void TokenTable::noteEncoding(const Token &token, const char *bytes, int length)
{
    if (token.text[Unmarked] != token.text[Marked] || token.text[Unmarked].length != 1) {
        noteAmbiguous(token);
        return;
    }
    const char16_t unit = token.text[Unmarked].units[0];
    auto found = m_encodings.find(unit);
    if (found != m_encodings.end()) {
        found->ambiguous = true;
        return;
    }
    Encoding encoding;
    encoding.length = quint8(length);
    encoding.bytes = {bytes[0], length > 1 ? bytes[1] : '\0'};
    m_encodings.insert(unit, encoding);
}

void TokenTable::noteAmbiguous(const Token &token)
{
    for (const TokenText &text : token.text)
        for (int i = 0; i < text.length; ++i)
            m_encodings[text.units[i]].ambiguous = true;
}

std::optional<TokenTable::Encoding> TokenTable::encodingOf(char16_t unit) const
{
    const auto found = m_encodings.constFind(unit);
    if (found == m_encodings.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace cp932
