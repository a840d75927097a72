#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayList>

#include "platform/UniqueFd.h"

// The folders this process holds by descriptor (PrivateFolder), so that
// code given a path inside one reaches it through the descriptor, never by
// the names on the way.
namespace platform {

// A held folder's place in the list; the folder's owner keeps it alive as
// long as the folder is held.
struct HeldFolder {
    QByteArray rawPath; // ends with "/"
    int fd = -1;
    HeldFolder *next = nullptr;
};
void holdFolder(HeldFolder &folder);
void letGoOfFolder(HeldFolder &folder);

// A held folder that rawPath lies in: a descriptor of its own on that folder,
// and the rest of the path below it ("" for the folder itself).
struct HeldPath {
    UniqueFd folder;
    QByteArray inner;
};
std::optional<HeldPath> heldFolderOf(const QByteArray &rawPath);

// The folder reached from folderFd through the raw components, each opened
// with O_NOFOLLOW; invalid when one is missing, a link, not a folder or "..".
// No components give a descriptor of folderFd's own.
UniqueFd openFolderBelow(int folderFd, const QByteArrayList &components);

// For calls that take a path (the archiver plugins): a path that reaches
// what rawPath names through the held folder's descriptor, good while
// descriptor stays open. Nothing when rawPath lies in no held folder.
struct DescriptorRoute {
    UniqueFd descriptor;
    QByteArray path;
};
std::optional<DescriptorRoute> routeThroughHeldFolder(const QByteArray &rawPath);

} // namespace platform
