#include "FolderRemoval.h"

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PathCodec.h"

namespace platform {
namespace {

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool isFolderEntry(int folderDescriptor, const dirent &entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat info;
    return ::fstatat(folderDescriptor, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR(info.st_mode);
}

} // namespace

void removeFilesInFolder(const QString &folder)
{
    const int descriptor = ::open(encodePath(folder).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    DirHandle dir(::fdopendir(descriptor));
    if (!dir) {
        ::close(descriptor);
        return;
    }
    while (const dirent *entry = ::readdir(dir.get())) {
        if (isDotOrDotDot(entry->d_name) || isFolderEntry(descriptor, *entry))
            continue;
        ::unlinkat(descriptor, entry->d_name, 0);
    }
}

void removeEmptyFolder(const QString &folder)
{
    ::rmdir(encodePath(folder).constData());
}

} // namespace platform
