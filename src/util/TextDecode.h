#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

#include "util/TextEncoding.h"

// A file's text and the encoding it was read in.
struct DecodedText {
    QString text;
    std::optional<TextEncoding> encoding; // nothing when none of those tried takes it
};

// File contents as text, in the encoding EncodingDetector finds for them
// among `encodings`; empty when none takes them.
DecodedText decodeFileTextIn(QByteArrayView bytes, TextEncodings encodings);
// File contents as text: UTF-8 when they count as UTF-8, otherwise code page
// 932 as Windows decodes it.
QString decodeFileText(QByteArrayView bytes);
// Bytes in a known encoding; a last character cut off is left out (code page
// 932 marks a lone lead byte at the end, as Windows does).
QString decodeAs(QByteArrayView bytes, TextEncoding encoding);
