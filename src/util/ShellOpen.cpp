// Opening files and folders with the desktop's programs.
#include "util/FileOperation.h"

#include "platform/DesktopOpen.h"
#include "platform/Launch.h"
#include "platform/PathCodec.h"

namespace FileOperation {
namespace {

constexpr int shellStarted = 42;

int openWithDesktop(const QString &path)
{
    if (path.isEmpty() || !platform::pathExists(path))
        return ShellFileNotFound;
    return platform::openWithDesktop(platform::encodePath(path)) == platform::DesktopOpenResult::Started
               ? shellStarted
               : ShellNoAssociation;
}

} // namespace

int ShellOpen(const QString &file, const QString &parameters)
{
    // The desktop's opener takes the one path only; every caller passes
    // empty parameters.
    Q_UNUSED(parameters);
    return openWithDesktop(file);
}

int OpenFolderWindow(const QString &folder)
{
    // The default application of inode/directory is the file manager.
    return openWithDesktop(folder);
}

} // namespace FileOperation
