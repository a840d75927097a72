/*
 * Turns raw file names into text and back so that the text leads to the same bytes on disk. Valid
 * UTF-8 is read as such and other names as code page 932, where bytes that would not survive the
 * way back become lone low surrogates. If one text fits two names in the same folder, the UTF-8
 * one gets a mark at its end. encodeName undoes what decodeFileName does, so a change to one needs
 * its match in the other. Both may look at the disk, and the result depends on what exists there.
 */
#include "platform/PathCodec.h"

#include <QList>
#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <optional>

#include "platform/Cp932.h"
#include "platform/PosixFiles.h"

namespace platform {
namespace {

// Byte 0x83 is escaped as U+DC83. A file name holds no zero byte, which leaves U+DC00 itself free
// for the mark.
constexpr char16_t escapeBase = 0xDC00;
// Ends a UTF-8 name whose text a code page 932 name beside it also shows.
constexpr char16_t utf8Mark = escapeBase;

// A low surrogate alone: one that follows a high surrogate is half of a
// character beyond U+FFFF, which any UTF-8 name may hold.
bool isLoneAt(QStringView name, qsizetype i)
{
    return name[i].isLowSurrogate() && (i == 0 || !name[i - 1].isHighSurrogate());
}

bool isEscapeAt(QStringView name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    return c > escapeBase && c <= escapeBase + 0xFF && isLoneAt(name, i);
}

bool endsWithMark(QStringView name)
{
    return !name.isEmpty() && name.back().unicode() == utf8Mark && isLoneAt(name, name.size() - 1);
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// No trail byte equals "/" (0x2F), so splitting a raw path at slashes cannot cut a two-byte
// character.
bool isTrailByte(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

void appendEscapes(QString &text, QByteArrayView bytes)
{
    for (char c : bytes)
        text.append(QChar(char16_t(escapeBase + static_cast<unsigned char>(c))));
}

// A code page 932 name whose every character comes back as its own bytes;
// escapes for those that do not.
QString cp932PathForm(QByteArrayView raw)
{
    bool clean = false;
    QString whole = decodeCp932(raw, &clean);
    if (clean && encodeCp932(whole) == raw)
        return whole;
    // Goes character by character, so that one bad byte does not turn the whole name into escapes.
    // Code page 932 has two spellings for some characters; the one encodeCp932 does not give back
    // is escaped. Bytes 87 90, if they fail to come back, become U+DC87 U+DC90.
    QString text;
    const auto *data = reinterpret_cast<const unsigned char *>(raw.data());
    for (qsizetype i = 0; i < raw.size();) {
        const qsizetype length = isCp932LeadByte(data[i]) && i + 1 < raw.size() && isTrailByte(data[i + 1]) ? 2 : 1;
        const QByteArrayView token = raw.sliced(i, length);
        bool tokenClean = false;
        const QString decoded = decodeCp932(token, &tokenClean);
        bool back = false;
        if (tokenClean && encodeCp932(decoded, &back) == token && back)
            text.append(decoded);
        else
            appendEscapes(text, token);
        i += length;
    }
    return text;
}

QByteArray joinRaw(const QByteArray &parent, const QByteArray &name)
{
    if (parent.isEmpty())
        return name;
    return parent.endsWith('/') ? parent + name : parent + '/' + name;
}

// The code page 932 spelling of a name's text, when it has one of its own.
std::optional<QByteArray> cp932Spelling(QStringView name, const QByteArray &utf8)
{
    bool clean = false;
    QByteArray bytes = encodeCp932(name, &clean);
    // Bytes that are valid UTF-8 would be decoded as UTF-8 and show a different text, so they are
    // no twin of this name.
    if (!clean || bytes == utf8 || bytes.isValidUtf8())
        return std::nullopt;
    return bytes;
}

// Escapes come from code page 932 names, so the text between them is encoded that way too: "A",
// U+DC83, "B" gives 41 83 42. The loop runs one step past the end to write the last stretch.
QByteArray encodeEscaped(QStringView name)
{
    QByteArray raw;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isEscapeAt(name, i))
            continue;
        raw.append(encodeCp932(name.sliced(start, i - start)));
        if (i < name.size())
            raw.append(char(name[i].unicode() - escapeBase));
        start = i + 1;
    }
    return raw;
}

QByteArray encodeName(const QByteArray &rawParent, QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isEscapeAt(name, i))
            return encodeEscaped(name);
    }
    if (endsWithMark(name))
        return name.chopped(1).toUtf8();
    const QByteArray utf8 = name.toUtf8();
    if (isAscii(utf8))
        return utf8;
    const auto cp932 = cp932Spelling(name, utf8);
    // When both spellings exist, decodeFileName has marked the UTF-8 one, so unmarked text means
    // this one. A name found in neither spelling, such as one about to be created, becomes UTF-8.
    if (cp932 && rawEntryExists(joinRaw(rawParent, *cp932), FollowLinks::No))
        return *cp932;
    return utf8;
}

} // namespace

// For display: the text carries neither escapes nor mark, so it may not lead back to the raw name.
QString shownFileName(QByteArrayView rawName)
{
    if (rawName.isValidUtf8())
        return QString::fromUtf8(rawName);
    return decodeCp932(rawName);
}

void appendShownFileName(QString &text, QByteArrayView rawName)
{
    if (!rawName.isValidUtf8()) {
        text.append(decodeCp932(rawName));
        return;
    }
    // UTF-8 needs at most one code unit per byte.
    const qsizetype start = text.size();
    // A three-byte character takes three units here and fills one; the truncate below drops the
    // other two.
    text.resize(start + rawName.size());
    QStringDecoder utf8(QStringConverter::Utf8);
    const QChar *end = utf8.appendToBuffer(text.data() + start, rawName);
    text.truncate(end - text.constData());
}

QString decodeFileName(const QByteArray &rawParent, const QByteArray &rawName)
{
    if (!rawName.isValidUtf8())
        return cp932PathForm(rawName);
    QString name = QString::fromUtf8(rawName);
    if (isAscii(rawName))
        return name;
    const auto twin = cp932Spelling(name, rawName);
    if (twin && rawEntryExists(joinRaw(rawParent, *twin), FollowLinks::No))
        name.append(QChar(utf8Mark));
    return name;
}

QString decodePath(const QByteArray &rawPath)
{
    if (isAscii(rawPath))
        return QString::fromLatin1(rawPath);
    const QList<QByteArray> parts = rawPath.split('/');
    QString path;
    QByteArray rawParent;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            path.append(u'/');
            rawParent.append('/');
        }
        // rawParent holds the raw bytes before this part, so the twin is looked up in the real
        // folder: for "/a/b", "b" is checked in "/a/".
        path.append(decodeFileName(rawParent, parts[i]));
        rawParent.append(parts[i]);
    }
    return path;
}

QByteArray encodePath(const QString &path)
{
    if (std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return path.toLatin1();
    const QList<QStringView> parts = QStringView(path).split(u'/');
    QByteArray raw;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            raw.append('/');
        // The parts before this one are already encoded in raw, which serves as the folder to look
        // in. Empty parts add nothing, so repeated slashes stay.
        if (!parts[i].isEmpty())
            raw.append(encodeName(raw, parts[i]));
    }
    return raw;
}

} // namespace platform
