#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "platform/PosixFiles.h"

// Reading regular files without the traps of the rest of the file system.
//
// openRegularFile gives a file only when the path (links followed) is a
// regular file that could be opened for reading; FIFOs, devices, sockets and
// folders are refused before anything is opened, so a search never hangs on a
// FIFO. Read it in blocks with read() until it gives 0, or whole with
// readAll() where the caller truly needs all of it; the descriptor closes
// when the object goes away. Paths are in the lossless form of PathCodec.
//
//     if (auto file = platform::openRegularFile(path)) {
//         char block[65536];
//         qint64 got;
//         while ((got = file->read(block, sizeof block)) > 0)
//             scan(block, got);
//     }
namespace platform {

class RegularFile {
public:
    RegularFile(RegularFile &&other) noexcept = default;
    RegularFile &operator=(RegularFile &&other) noexcept = default;

    // The length when the file was opened.
    qint64 size() const { return m_size; }
    // For handing the same file to a library by /proc/self/fd/N.
    int descriptor() const { return m_descriptor.get(); }
    // Up to maxBytes more bytes; 0 at the end, -1 on a read error.
    qint64 read(char *buffer, qint64 maxBytes);
    // The rest of the file, at most size() bytes; nothing on a read error.
    std::optional<QByteArray> readAll() { return readUpTo(m_size); }
    // The same, but at most maxBytes.
    std::optional<QByteArray> readUpTo(qint64 maxBytes);

private:
    friend std::optional<RegularFile> openRegularFile(const QString &path);
    friend std::optional<RegularFile> openListedRegularFile(const QString &path);
    friend std::optional<RegularFile> openRegularFileAt(int folderFd, const char *rawName, bool listedPlain,
                                                        qint64 listedSize);
    static std::optional<RegularFile> openChecked(int folderFd, const char *rawPath, int extraFlags);
    RegularFile(UniqueFd descriptor, qint64 size) : m_descriptor(std::move(descriptor)), m_size(size) {}

    UniqueFd m_descriptor;
    qint64 m_size = 0;
};

std::optional<RegularFile> openRegularFile(const QString &path);
// For a path that a directory listing has just given as a regular file, not
// a link: one lookup less. No link is followed, and whatever else the path
// has turned into since is refused once it is open.
std::optional<RegularFile> openListedRegularFile(const QString &path);

// The entry rawName of the open folder folderFd, so that no path (which may
// pass PATH_MAX) is formed. listedPlain as for openListedRegularFile; else a
// link is followed and whatever is not a regular file is refused unopened.
// A listed plain file with its listed size (0 or more) is not looked at again
// once open: it is read as that many bytes at most, and what it may have
// turned into meanwhile reads as nothing (opened without blocking, never as
// a terminal, never through a link).
std::optional<RegularFile> openRegularFileAt(int folderFd, const char *rawName, bool listedPlain,
                                             qint64 listedSize = -1);

// A name (or the last component of a path) that starts with "." is hidden.
bool isHiddenName(QStringView nameOrPath);

} // namespace platform
