#pragma once

#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>

// The few POSIX handles and probes the platform layer keeps using, each in
// one place: a descriptor and a folder listing that close themselves, and
// stat questions about a raw (on-disk) path.
namespace platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

enum class FollowLinks { No, Yes };

inline bool rawEntryExists(const QByteArray &rawPath, FollowLinks follow)
{
    struct stat info;
    const int result = follow == FollowLinks::Yes ? ::stat(rawPath.constData(), &info)
                                                  : ::lstat(rawPath.constData(), &info);
    return result == 0;
}

// Links followed, as opening the path would.
inline bool rawIsRegularFile(const QByteArray &rawPath)
{
    struct stat info;
    return ::stat(rawPath.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace platform
