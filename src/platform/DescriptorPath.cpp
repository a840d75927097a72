/*
 * Builds a /proc path to a single name in an open folder; it resolves only while that descriptor
 * stays open.
 */
#include "platform/DescriptorPath.h"

#include <unistd.h>

namespace platform {

QByteArray pathThroughDescriptor(int folderFd, const QByteArray &rawName)
{
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    if (!procMounted || folderFd < 0 || rawName.isEmpty() || rawName.contains('/'))
        return QByteArray();
    return "/proc/self/fd/" + QByteArray::number(folderFd) + '/' + rawName;
}

} // namespace platform
