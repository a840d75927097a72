#pragma once

#include <memory>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>

#include "platform/UniqueFd.h"

// The few POSIX handles and probes the platform layer keeps using, each in
// one place: a descriptor and a folder listing that close themselves, and
// stat questions about a raw (on-disk) path.
namespace platform {

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

enum class FollowLinks { No, Yes };

// The type bits (S_IFMT) of what rawPath names; nothing when it names nothing.
inline std::optional<mode_t> rawFileType(const QByteArray &rawPath, FollowLinks follow)
{
    struct stat info;
    const int result = follow == FollowLinks::Yes ? ::stat(rawPath.constData(), &info)
                                                  : ::lstat(rawPath.constData(), &info);
    if (result != 0)
        return std::nullopt;
    return info.st_mode & S_IFMT;
}

inline bool rawEntryExists(const QByteArray &rawPath, FollowLinks follow)
{
    return rawFileType(rawPath, follow).has_value();
}

// Links followed, as opening the path would.
inline bool rawIsRegularFile(const QByteArray &rawPath)
{
    return rawFileType(rawPath, FollowLinks::Yes) == mode_t(S_IFREG);
}

} // namespace platform
