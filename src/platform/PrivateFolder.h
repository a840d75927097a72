#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/HeldFolders.h"
#include "platform/UniqueFd.h"

namespace platform {

// A folder of this running copy alone: made with mkdtemp (mode 0700) in a
// parent folder opened as ours (see openOwnedFolder; links above the parent
// are resolved first, the parent itself is never a link), and held by descriptor
// for as long as the object lives, together with a lock (flock on the
// folder) that tells other copies it is in use. While it is held, paths
// inside it are opened through its descriptor (openRegularFile,
// resolveBelowFolder, removeFolderTree, routeThroughHeldFolder: see
// HeldFolders.h), never by their names, so nothing swapped in on the way can
// redirect them.
class PrivateFolder {
public:
    // A new folder in parent, made (0700) when missing; nothing when parent
    // is not ours or no folder could be made there, and then why in whyNot.
    static std::unique_ptr<PrivateFolder> make(const QString &parent, QString *whyNot = nullptr);
    // Removes the folders that make left in parent for copies no longer
    // running (killed, or crashed): those whose lock nobody holds.
    static void removeAbandoned(const QString &parent);

    // Lets go of the folder, lock included; it stays on disk.
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    // The folder's path, ending with "/".
    const QString &path() const { return m_path; }
    // Removes the folder with everything in it; the object then holds nothing.
    void remove();

private:
    PrivateFolder(UniqueFd parent, UniqueFd folder, QByteArray name, QString path);

    UniqueFd m_parent;
    UniqueFd m_folder;
    QByteArray m_name;
    QString m_path;
    HeldFolder m_held;
};

} // namespace platform
