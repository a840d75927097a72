#pragma once

#include <QByteArrayView>

// Where the last whole character of bytes cut from a longer text ends.

// The length of bytes without a UTF-8 sequence left incomplete at the end.
qsizetype completeUtf8Length(QByteArrayView bytes);
// The length of bytes without a code page 932 lead byte left alone at the end.
qsizetype completeCp932Length(QByteArrayView bytes);
