#include "platform/Cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace platform {
namespace {

// ICU's table swaps these control codes the IBM way (0x1A gives U+001C and so
// on); Windows keeps them as they are. None of them is ever a trail byte.
bool isSwappedControl(char byte)
{
    return byte == 0x1A || byte == 0x1C || byte == 0x7F;
}

// The decoder drops a lead byte that has no trail byte after it, so find it
// by walking the characters from the start (a trail byte may look like a lead).
bool endsInLoneLeadByte(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size - 1)
        i += isCp932LeadByte(data[i]) ? 2 : 1;
    return i == size - 1 && isCp932LeadByte(data[i]);
}

// A run without the swapped control codes: the only SUB (U+001A) that ICU
// can write there is its mark for a byte it cannot map, and U+FFFD its mark
// for a pair it cannot; no code page 932 character is either. The marks, not
// hasError(), tell faults: Qt 6.4 keeps an ICU decoder's error through
// resetState(), so every later text would read as faulty too.
QString decodeRun(QByteArrayView run, bool &failed)
{
    // Qt's ICU decoders keep an error past resetState() (and one moved into
    // another works no more): after an error a new one is made in place.
    thread_local std::optional<QStringDecoder> decoder;
    if (!decoder || decoder->hasError())
        decoder.emplace("CP932", QStringConverter::Flag::Stateless);
    decoder->resetState();
    QString text = decoder->decode(run);
    if (decoder->hasError())
        failed = true;
    if (text.contains(QChar(0x1A))) {
        text.replace(QChar(0x1A), QChar::ReplacementCharacter);
        failed = true;
    }
    if (endsInLoneLeadByte(run)) {
        text.append(QChar::ReplacementCharacter);
        failed = true;
    }
    return text;
}

} // namespace

QString decodeCp932(QByteArrayView bytes, bool *clean)
{
    bool failed = false;
    QString text;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (!isSwappedControl(bytes[i]))
            continue;
        text.append(decodeRun(bytes.sliced(start, i - start), failed));
        text.append(QChar(char16_t(bytes[i])));
        start = i + 1;
    }
    if (start == 0)
        text = decodeRun(bytes, failed);
    else
        text.append(decodeRun(bytes.sliced(start), failed));
    if (clean)
        *clean = !failed;
    return text;
}

QByteArray encodeCp932(QStringView text, bool *clean)
{
    bool failed = false;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    const auto encodeRun = [&](QStringView run) {
        if (run.isEmpty())
            return;
        QStringEncoder encoder("CP932", QStringConverter::Flag::Stateless);
        bytes.append(encoder.encode(run));
        failed = failed || encoder.hasError();
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0x7F || !isSwappedControl(char(text[i].unicode())))
            continue;
        encodeRun(text.sliced(start, i - start));
        bytes.append(char(text[i].unicode()));
        start = i + 1;
    }
    encodeRun(text.sliced(start));
    if (clean)
        *clean = !failed;
    return bytes;
}

} // namespace platform
