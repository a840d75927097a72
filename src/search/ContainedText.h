#pragma once

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

#include "search/ContentScan.h"
#include "search/TextNeedle.h"
#include "util/TextFold.h"

namespace platform {
class RegularFile;
}

// The contained-text test: whether a file's text, decoded in the encoding
// EncodingDetector finds for it among those asked (UTF-8 when the file counts
// as UTF-8 and code page 932 otherwise, unless asked for more), holds the
// text, compared exactly or with the foldings asked. Reads the file in blocks
// into one reused buffer and stops as soon as the answer is settled; never
// holds the whole file.
class ContainedText {
public:
    // Most files fit in one block, and then need no UTF-8 check unless hit.
    static constexpr size_t defaultBlockSize = 1024 * 1024;

    explicit ContainedText(const QString &text, const TextMatching &matching = {},
                           size_t blockSize = defaultBlockSize);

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
    // For contents that come in pieces: feed each to the scan, then finish it.
    // Only one scan of a ContainedText at a time: they share its buffer.
    ContentScan scanner();
    // Where the text first stands in a file's text decoded as the test reads
    // it (TextFold::findIn with the same folding), for showing the hit.
    std::optional<TextFold::Span> firstHitIn(QStringView decodedText) const;

private:
    bool scanFile(platform::RegularFile &file, const std::atomic<bool> *stop);

    QString m_text;
    TextNeedle m_needle;
    size_t m_blockSize;
    std::vector<unsigned char> m_buffer;
};
