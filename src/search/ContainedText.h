#pragma once

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstddef>
#include <vector>

#include "search/TextNeedle.h"

namespace platform {
class RegularFile;
}

// The contained-text test: whether a file's text, decoded as UTF-8 when the
// whole file is valid UTF-8 and as code page 932 otherwise, holds the text,
// compared exactly. Reads the file in blocks into one reused buffer and stops
// as soon as the answer is settled; never holds the whole file.
class ContainedText {
public:
    // Most files fit in one block, and then need no UTF-8 check unless hit.
    static constexpr size_t defaultBlockSize = 1024 * 1024;

    explicit ContainedText(const QString &text, size_t blockSize = defaultBlockSize);

    enum class Listing {
        Unknown,
        RegularFile // a listing has just given the path as a regular file, not a link
    };

    bool isEmpty() const { return m_needle.empty; }
    // Hidden files, folders, FIFOs, devices, sockets and files that cannot be
    // read hold no text.
    bool fileContains(const QString &path, Listing listing = Listing::Unknown);
    // The same for the entry rawName of the open folder folderFd, with no
    // path to pass PATH_MAX. Reading stops between blocks once stop is set
    // (the answer is then false and meaningless). listedSize, when the
    // listing gave one for a regular file, is the length read: the file is
    // not looked at again once opened.
    bool entryContains(int folderFd, const char *rawName, Listing listing,
                       const std::atomic<bool> *stop = nullptr, qint64 listedSize = -1);
    // The same decision over bytes in memory, taken block by block.
    bool bytesContain(QByteArrayView bytes);

private:
    bool scanFile(platform::RegularFile &file, const std::atomic<bool> *stop);

    TextNeedle m_needle;
    size_t m_blockSize;
    std::vector<unsigned char> m_buffer;
};
