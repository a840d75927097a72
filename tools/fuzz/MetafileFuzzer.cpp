// Bytes fed to the metafile player as a WMF or EMF file. The player draws
// text, so a QGuiApplication on the offscreen platform lives for the run.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QGuiApplication>

#include "viewer/metafile/MetafilePlayer.h"

// Fontconfig keeps its caches for the process's life; they are no leak of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto picture = metafile::render(bytes);
    if (picture && (picture->width() > 4096 || picture->height() > 4096))
        __builtin_trap();
    return 0;
}
