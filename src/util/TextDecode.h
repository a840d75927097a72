#pragma once

#include <QByteArrayView>
#include <QString>

// File contents as text: UTF-8 when the bytes are valid UTF-8, otherwise code
// page 932 as Windows decodes it.
QString decodeFileText(QByteArrayView bytes);
