#pragma once

#include <QByteArrayView>
#include <QString>

#include "util/CompleteCharacters.h"
#include "util/TextDecode.h"

// The text of the first part of a longer file, cut where a character ends.

// Decodes bytes cut from a longer file as decodeFileTextIn decodes a whole
// one, leaving out a character that the cut split.
DecodedText decodeFileTextHead(QByteArrayView head, TextEncodings encodings);
