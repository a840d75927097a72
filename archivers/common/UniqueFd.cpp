/*
 * Opens a path for reading and returns an empty UniqueFd unless it is a regular file.
 */
#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace archivers {

UniqueFd openRegularFile(const char *path)
{
    // O_NONBLOCK keeps open from hanging on a FIFO without a writer; it is cleared once the type
    // is known.
    UniqueFd fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return UniqueFd();
    int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return UniqueFd();
    return fd;
}

} // namespace archivers
