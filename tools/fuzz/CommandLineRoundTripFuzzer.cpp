// The program's extraction lines read back by the plugins' parser: archive
// path, folder and entry name (input split at NUL bytes) must come back whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

#include "archive/Archiver.h"
#include "archive/ArchiveKinds.h"
#include "CommandLine.h"
#include "platform/PathCodec.h"

namespace {

// Splits the options text of the procedure's row at spaces. A null text gives an empty list, and
// the empty pieces left by doubled spaces are dropped.
std::vector<std::string> optionsOf(Archiver::Procedure procedure)
{
    std::vector<std::string> options;
    if (const char *text = ArchiveKind::rowForProcedure(procedure).extractionOptions)
        for (const QByteArray &option : QByteArray(text).split(' '))
            if (!option.isEmpty())
                options.push_back(option.toStdString());
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    // Exactly two NUL bytes with text before, between and after them are needed, as in "a", "b",
    // "c" joined by NULs.
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty())
        return 0;
    const QString archive = platform::decodePath(parts[0]);
    const QString folder = platform::decodePath(parts[1]);
    const QString name = QString::fromUtf8(parts[2]);
    // The parsed folder must end in a slash: both "out" and "out/" are expected back as "out/".
    const QByteArray expectedFolder = parts[1].endsWith('/') ? parts[1] : parts[1] + '/';
    using Archiver::Procedure;
    for (Procedure procedure : {Procedure::Lzh, Procedure::Zip, Procedure::Cab, Procedure::Arj, Procedure::Tar,
                                Procedure::Rar}) {
        const QByteArray line = Archiver::EncodeCommandLine(procedure, archive, folder, name);
        const auto parsed = archivers::parseExtractCommand(line.toStdString(), optionsOf(procedure));
        // The paths are compared with the raw input bytes, so decoding and encoding them must lose
        // nothing. The name is compared with its re-encoded form, because fromUtf8 has already
        // replaced malformed bytes.
        if (!parsed || parsed->archive != parts[0].toStdString() || parsed->folder != expectedFolder.toStdString() ||
            parsed->pattern != name.toUtf8().toStdString())
            std::abort();
    }
    return 0;
}
