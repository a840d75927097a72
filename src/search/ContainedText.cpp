/*
 * Tells whether a file, a folder's entry or bytes in memory hold the text, using a new ContentScan
 * for each test. The two file tests open the file and pass it to scanFile, which reads blocks into
 * the scan until the answer settles or the length noted at the start is used up. bytesContain
 * feeds the same kind of scan without a file. An empty text skips all of this.
 */
#include "search/ContainedText.h"

#include <algorithm>

#include "search/ContentScan.h"
#include "platform/FileAccess.h"

ContainedText::ContainedText(const QString &text, const TextMatching &matching, size_t blockSize)
    : m_text(text), m_needle(text, matching), m_blockSize(std::max<size_t>(blockSize, 1))
{
}

bool ContainedText::fileContains(const QString &path, Listing listing)
{
    // This comes first, so an empty text gives true even for a hidden or missing path.
    if (m_needle.empty)
        return true;
    if (platform::isHiddenName(path))
        return false;
    auto file = listing == Listing::RegularFile ? platform::openListedRegularFile(path)
                                                : platform::openRegularFile(path);
    return file && scanFile(*file, nullptr);
}

bool ContainedText::entryContains(int folderFd, const char *rawName, Listing listing,
                                  const std::atomic<bool> *stop, qint64 listedSize)
{
    if (m_needle.empty)
        return true;
    if (rawName[0] == '.')
        return false; // hidden
    // An Unknown entry gets -1 whatever the caller passed, so only a size that came with a regular
    // file is relied on.
    auto file = platform::openRegularFileAt(folderFd, rawName, listing == Listing::RegularFile,
                                            listing == Listing::RegularFile ? listedSize : -1);
    if (stop && stop->load(std::memory_order_relaxed))
        return false;
    return file && scanFile(*file, stop);
}

bool ContainedText::scanFile(platform::RegularFile &file, const std::atomic<bool> *stop)
{
    ContentScan scan(m_needle, m_buffer, m_blockSize);
    // Only the length seen at listing or opening counts, so a file that
    // grows while it is read cannot keep the search going.
    qint64 left = file.size();
    while (left > 0) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        const qint64 got = file.read(reinterpret_cast<char *>(scan.space()),
                                      std::min<qint64>(qint64(scan.spaceSize()), left));
        // A read a slow disk held past the stop goes no further.
        if (got < 0 || (stop && stop->load(std::memory_order_relaxed)))
            return false; // reads like a file that cannot be read: no text
        if (got == 0)
            break; // shrunk since it was opened
        // A short read takes off only what came. With 1 MiB blocks and full reads, 2.5 MiB goes in
        // as 1, 1 and 0.5 MiB.
        left -= got;
        const ContentScan::Answer answer = scan.take(size_t(got));
        if (answer != ContentScan::Answer::Open)
            return answer == ContentScan::Answer::Found;
    }
    // Still open at the end: hits near the last byte may have waited for more bytes.
    return scan.finish();
}

bool ContainedText::bytesContain(QByteArrayView bytes)
{
    if (m_needle.empty)
        return true;
    ContentScan scan = scanner();
    const ContentScan::Answer answer = scan.feed(bytes);
    if (answer != ContentScan::Answer::Open)
        return answer == ContentScan::Answer::Found;
    return scan.finish();
}

ContentScan ContainedText::scanner()
{
    return ContentScan(m_needle, m_buffer, m_blockSize);
}

std::optional<TextFold::Span> ContainedText::firstHitIn(QStringView decodedText) const
{
    return TextFold::findIn(decodedText, m_text, m_needle.folding);
}
