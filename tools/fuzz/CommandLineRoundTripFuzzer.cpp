// The program's extraction lines read back by the plugins' parser: archive
// path, folder and entry name (input split at NUL bytes) must come back whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/Archiver.h"
#include "archive/ArchiveKinds.h"
#include "CommandLine.h"
#include "platform/PathCodec.h"
#include "TreeMaker.h"

namespace {

// Each input gives three names. The first two are created as real paths under a scratch folder,
// decoded to QString, and encoded with the third into one command line per procedure. The parser
// then reads each line with the option words from the same procedure's ArchiveKind row. Archive
// and folder are compared as raw bytes, so decoding and encoding together must lose nothing. The
// process keeps one scratch folder, and the tree in it goes after each input that passes.
std::vector<std::string> optionsOf(Archiver::Procedure procedure)
{
    std::vector<std::string> options;
    if (const char *text = ArchiveKind::rowForProcedure(procedure).extractionOptions)
        for (const QByteArray &option : QByteArray(text).split(' '))
            if (!option.isEmpty())
                options.push_back(option.toStdString());
    return options;
}

const QByteArray &workFolder()
{
    static const QByteArray made = [] {
        char pattern[] = "/tmp/vemo-fuzz-lines-XXXXXX";
        QByteArray path(::mkdtemp(pattern));
        std::atexit([] { ::rmdir(workFolder().constData()); });
        return path;
    }();
    return made;
}

// FTW_DEPTH visits a folder after its contents, so remove() finds it empty; FTW_PHYS removes a
// link itself instead of following it.
void removeTree(const QByteArray &path)
{
    ::nftw(path.constData(), [](const char *at, const struct stat *, int, FTW *) { return ::remove(at); }, 16,
           FTW_DEPTH | FTW_PHYS);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Exactly two NULs give three parts: "a\0b\0c" passes, while "a\0b" and "a\0b\0c\0" (a fourth,
    // empty part) are turned away.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty())
        return 0;
    // Paths that reach above where they are made, or that the file system
    // cannot hold, name nothing on disk.
    for (const QByteArray &part : {parts[0], parts[1]}) {
        for (const QByteArray &name : part.split('/')) {
            // Whole components are compared, so "a..b" passes and "a/../b" does not.
            if (name == ".." || name.size() > 255)
                return 0;
        }
    }
    const QByteArray base = workFolder() + "/t";
    ::mkdir(base.constData(), 0700);
    const QByteArray rawArchive = testsupport::makeRawPathBelow(base + "/a", parts[0], true);
    const QByteArray rawFolder = testsupport::makeRawPathBelow(base + "/f", parts[1], false);
    const QString archive = platform::decodePath(rawArchive);
    const QString folder = platform::decodePath(rawFolder);
    // Invalid UTF-8 becomes U+FFFD here, so the pattern is checked against this name encoded
    // again, not against the input bytes.
    const QString name = QString::fromUtf8(parts[2]);
    // The parser's folder is expected to end in a slash: "/x/f" must come back as "/x/f/".
    const QByteArray expectedFolder = rawFolder.endsWith('/') ? rawFolder : rawFolder + '/';
    using Archiver::Procedure;
    for (Procedure procedure : {Procedure::Lzh, Procedure::Zip, Procedure::Cab, Procedure::Arj, Procedure::Tar,
                                Procedure::Rar}) {
        const QByteArray line = Archiver::EncodeCommandLine(procedure, archive, folder, name);
        const auto parsed = archivers::parseExtractCommand(line.toStdString(), optionsOf(procedure));
        if (!parsed || parsed->archive != rawArchive.toStdString() || parsed->folder != expectedFolder.toStdString() ||
            parsed->pattern != name.toUtf8().toStdString())
            std::abort();
    }
    removeTree(base);
    return 0;
}
