// libFuzzer target: any name comes back byte for byte through the lossless
// path form, beside a twin that decodes alike; and decoding any bytes as file
// text is sound.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/Cp932.h"
#include "platform/PathCodec.h"
#include "util/TextDecode.h"

namespace {

// The names are made for real: a text without escapes is looked for on disk.
const QByteArray &folder()
{
    static const QByteArray made = [] {
        char pattern[] = "/tmp/vemo-fuzz-paths-XXXXXX";
        QByteArray path(::mkdtemp(pattern));
        std::atexit([] { ::rmdir(folder().constData()); });
        return path;
    }();
    return made;
}

bool make(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void checkRoundTrip(const QByteArray &name)
{
    const QByteArray path = folder() + '/' + name;
    if (!make(path))
        return;
    // The other spelling of the same text, when the name has one.
    const QString shown = platform::shownFileName(name);
    bool clean = false;
    const QByteArray twin = name.isValidUtf8() ? platform::encodeCp932(shown, &clean) : shown.toUtf8();
    const bool madeTwin = twin != name && twin.size() <= 255 && !twin.contains('/') && !twin.contains('\0')
        && make(folder() + '/' + twin);
    const QString decoded = platform::decodePath(path);
    if (platform::encodePath(decoded) != path)
        std::abort();
    if (madeTwin && platform::encodePath(platform::decodePath(folder() + '/' + twin)) != folder() + '/' + twin)
        std::abort();
    ::unlink(path.constData());
    if (madeTwin)
        ::unlink((folder() + '/' + twin).constData());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    decodeFileText(bytes);
    bool clean = false;
    const QString text = platform::decodeCp932(bytes, &clean);
    if (size > 0 && text.isEmpty())
        std::abort();

    QByteArray name = bytes.toByteArray();
    name.replace('\0', "").replace('/', "");
    if (!name.isEmpty() && name != "." && name != ".." && name.size() <= 255)
        checkRoundTrip(name);
    return 0;
}
