/*
 * Converts text to the bytes of a chosen encoding: UTF-8 directly, the others through a named
 * encoder, with UTF-16's byte order mark put in front.
 */
#include "EncodedText.h"

#include <QStringEncoder>

namespace testsupport {

std::optional<QByteArray> encodedAs(const QString &text, TextEncoding encoding)
{
    const char *name = nullptr;
    QByteArray bom;
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Cp932:
        name = "Shift_JIS";
        break;
    case TextEncoding::EucJp:
        name = "EUC-JP";
        break;
    case TextEncoding::Iso2022Jp:
        // ICU writes JIS X 0201 katakana in its JIS7 form only: no text then.
        name = "ISO-2022-JP";
        break;
    case TextEncoding::Utf16Le:
        name = "UTF-16LE";
        bom = "\xFF\xFE";
        break;
    case TextEncoding::Utf16Be:
        name = "UTF-16BE";
        bom = "\xFE\xFF";
        break;
    }
    QStringEncoder encoder(name);
    // encode returns a lazy proxy; storing it as a QByteArray runs the conversion, so that
    // hasError can then report on this text.
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bom + bytes;
}

} // namespace testsupport
