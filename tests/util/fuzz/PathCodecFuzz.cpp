// libFuzzer target: any raw path comes back byte for byte through the lossless
// path form, and decoding any bytes as file text is sound.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "platform/Cp932.h"
#include "platform/PathCodec.h"
#include "util/TextDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    decodeFileText(bytes);
    bool clean = false;
    const QString text = platform::decodeCp932(bytes, &clean);
    if (size > 0 && text.isEmpty())
        std::abort();

    // Paths hold no NUL; keep them under a folder that does not exist so the
    // codec's existence checks stay cheap and never meet real files.
    QByteArray raw = "/nonexistent-vemo-fuzz/" + bytes.toByteArray();
    raw.replace('\0', "");
    if (platform::encodePath(platform::decodePath(raw)) != raw)
        std::abort();
    return 0;
}
