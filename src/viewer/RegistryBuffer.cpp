/*
 * Measures a value in CP932 bytes plus its closing NUL: 79 bytes fit, 80 do not.
 */
#include "viewer/RegistryBuffer.h"

#include <QStringEncoder>

namespace {

constexpr qsizetype RegistryBufferBytes = 80;

} // namespace

bool fitsRegistryBuffer(const QString &value)
{
    QStringEncoder cp932("CP932");
    const QByteArray bytes = cp932.encode(value);
    return bytes.size() + 1 <= RegistryBufferBytes;
}
