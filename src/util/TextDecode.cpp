/*
 * Tests for UTF-8 first, because its strict byte patterns make a false match unlikely.
 */
#include "util/TextDecode.h"

#include "platform/Cp932.h"

QString decodeFileText(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return platform::decodeCp932(bytes);
}
