#pragma once

#include <QByteArray>
#include <QString>

#include "platform/UniqueFd.h"

namespace platform {

// A folder opened as ours, or why it is not.
struct OwnedFolder {
    UniqueFd fd;
    QString failure; // empty when fd is open
};

// Opens the folder at an absolute raw path one component at a time from "/",
// each with O_NOFOLLOW from its parent's descriptor, so that no link on the
// way is followed. Every component must be a folder owned by us or by root
// that nobody else may write to (a sticky folder such as /tmp excepted); the
// last must be our own. Missing components are made (mode 0700) when create
// is set.
OwnedFolder openOwnedFolder(const QByteArray &absolutePath, bool create);

// A folder open as fd that we own and that only we may enter or write to.
bool isPrivateFolder(int fd);

// The absolute raw path with the links of its existing part resolved; the
// part that does not exist yet follows as written. Empty when it is not
// absolute or holds "..".
QByteArray withLinksResolved(const QByteArray &absolutePath);

} // namespace platform
