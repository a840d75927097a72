/*
 * Decodes the byte strings of text records and font names by charset. decodeText picks the code
 * page for a whole string. decodeWithAdvances first cuts the bytes with splitCharacters and then
 * decodes each character by itself, so the lead byte ranges have to agree with the decoders.
 * decodeFaceName tries CP932 first for charsets that say little about the name.
 */
#include "viewer/metafile/TextDecoding.h"

#include <QStringDecoder>

#include "platform/Cp932.h"

namespace metafile {
namespace {

enum CharSet : quint8 {
    AnsiCharSet = 0, DefaultCharSet = 1, SymbolCharSet = 2, MacCharSet = 77, ShiftJisCharSet = 128,
    HangulCharSet = 129, GbCharSet = 134, Big5CharSet = 136, OemCharSet = 255,
};

struct CodePage {
    quint8 charSet;
    const char *name;
};

// Each charset's code page as Windows has it; Shift_JIS goes through our
// own CP932 reader, which keeps Windows' control codes.
const CodePage codePages[] = {
    {AnsiCharSet, "windows-1252"}, {MacCharSet, "macintosh"}, {HangulCharSet, "windows-949"},
    {GbCharSet, "GBK"}, {Big5CharSet, "windows-950"}, {161, "windows-1253"}, {162, "windows-1254"},
    {163, "windows-1258"}, {177, "windows-1255"}, {178, "windows-1256"}, {186, "windows-1257"},
    {204, "windows-1251"}, {222, "windows-874"}, {238, "windows-1250"}, {OemCharSet, "cp437"},
};

// The default set is the system's ANSI code page, which for this program's
// users is CP932.
bool isShiftJis(quint8 charSet)
{
    return charSet == ShiftJisCharSet || charSet == DefaultCharSet;
}

// Gives nullptr for a charset not in the table, which includes symbol and Shift_JIS; both callers
// have a fallback for that.
const char *codePageName(quint8 charSet)
{
    for (const CodePage &page : codePages) {
        if (page.charSet == charSet)
            return page.name;
    }
    return nullptr;
}

bool isLeadByte(uchar byte, quint8 charSet)
{
    if (isShiftJis(charSet))
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    if (charSet == HangulCharSet || charSet == GbCharSet || charSet == Big5CharSet)
        return byte >= 0x81 && byte <= 0xFE;
    return false;
}

// Qt may have no codec under this name; Latin-1 then still gives one QChar for each byte.
QString decodeWith(const char *name, QByteArrayView bytes)
{
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace

QString decodeText(QByteArrayView bytes, quint8 charSet)
{
    if (isShiftJis(charSet))
        return platform::decodeCp932(bytes);
    if (charSet == SymbolCharSet)
        return QString::fromLatin1(bytes);
    const char *name = codePageName(charSet);
    return decodeWith(name ? name : "windows-1252", bytes);
}

QList<QByteArrayView> splitCharacters(QByteArrayView bytes, quint8 charSet)
{
    QList<QByteArrayView> characters;
    qsizetype i = 0;
    while (i < bytes.size()) {
        // A lead byte at the very end counts as a character of its own, so the cut stays inside
        // the bytes.
        const qsizetype length = isLeadByte(uchar(bytes[i]), charSet) && i + 1 < bytes.size() ? 2 : 1;
        characters.append(bytes.sliced(i, length));
        i += length;
    }
    return characters;
}

// In Shift_JIS, the bytes 82 A0 41 with advances 8, 8 and 9 make two characters with advances 16
// and 9.
DecodedText decodeWithAdvances(QByteArrayView bytes, quint8 charSet, const QList<double> &byteAdvances)
{
    DecodedText decoded;
    // With fewer advances than bytes the list is left empty and the text is decoded in one go.
    if (byteAdvances.size() < bytes.size()) {
        decoded.text = decodeText(bytes, charSet);
        return decoded;
    }
    for (QByteArrayView character : splitCharacters(bytes, charSet)) {
        // The characters are views into bytes, so the pointer difference is the index of the first
        // advance.
        const qsizetype at = character.data() - bytes.data();
        double advance = 0;
        for (qsizetype i = at; i < at + character.size(); ++i)
            advance += byteAdvances[i];
        const QString text = decodeText(character, charSet);
        decoded.text += text;
        for (qsizetype i = 0; i < text.size(); ++i)
            decoded.advances.append(i == 0 ? advance : 0);
    }
    return decoded;
}

QString decodeFaceName(QByteArrayView bytes, quint8 charSet)
{
    // The name sits in a fixed field, and what follows the first NUL is not part of it.
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes = bytes.first(end);
    // Shift_JIS has no table entry and so takes this path too. Bytes that are not valid CP932 are
    // read as Latin-1.
    if (charSet == AnsiCharSet || charSet == DefaultCharSet || !codePageName(charSet)) {
        bool clean = false;
        const QString name = platform::decodeCp932(bytes, &clean);
        if (clean)
            return name;
        return QString::fromLatin1(bytes);
    }
    return decodeText(bytes, charSet);
}

} // namespace metafile
