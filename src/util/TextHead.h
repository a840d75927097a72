#pragma once

#include <QByteArrayView>
#include <QString>

#include "util/TextDecode.h"

// The text of the first part of a longer file, cut where a character ends.

// The length of bytes without a UTF-8 sequence left incomplete at the end.
qsizetype completeUtf8Length(QByteArrayView bytes);
// The length of bytes without a code page 932 lead byte left alone at the end.
qsizetype completeCp932Length(QByteArrayView bytes);
// Decodes bytes cut from a longer file as decodeFileTextIn decodes a whole
// one, leaving out a character that the cut split.
DecodedText decodeFileTextHead(QByteArrayView head, TextEncodings encodings);
