#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// Bytes decoded through code page 932 as Windows decodes it (Shift_JIS with
// the Microsoft extensions). Bytes that are no character, a lone lead byte at
// the end among them, become U+FFFD; clean tells whether there were any.
QString decodeCp932(QByteArrayView bytes, bool *clean = nullptr);

} // namespace platform
