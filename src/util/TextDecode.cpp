#include "TextDecode.h"

#include "Cp932.h"

bool isValidUtf8(QByteArrayView bytes)
{
    return bytes.isValidUtf8();
}

QString decodeFileText(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return platform::decodeCp932(bytes);
}
