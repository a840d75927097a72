/*
 * Checks waveToPcm16, which turns the bytes of a WAV file into a 16-bit PCM WAV image or gives
 * nothing. Files written by sox are decoded and compared sample by sample with sox's own
 * conversion, while images built by hand with spoiled fields have to be refused. The sox reference
 * goes through waveToPcm16 as well, so both sides have the same layout, a 44-byte header followed
 * by the samples, which the helpers rely on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "MediaFixtures.h"
#include "platform/gui/WaveReader.h"

using platform::waveToPcm16;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives no bytes, which waveToPcm16 refuses, so the caller's
// ASSERT_TRUE reports it.
Bytes readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

// Needs at least 44 bytes, since the unsigned subtraction would wrap below that; callers pass
// images that waveToPcm16 returned. With 8 data bytes the size is 52 and (52 - 44) / 2 gives 4
// samples. Stereo samples stay interleaved.
std::vector<qint16> samplesOf(const Bytes &pcm16)
{
    std::vector<qint16> samples((pcm16.size() - 44) / 2);
    std::memcpy(samples.data(), pcm16.data() + 44, samples.size() * 2);
    return samples;
}

// Reads a little-endian number: the bytes 22 56 00 00 (hex) give 22050. The top byte is made
// unsigned first, because shifting a value of 128 or more by 24 does not fit an int.
quint32 at32(const Bytes &b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | quint32(b[at + 3]) << 24; }

// Every codec sox writes decodes to what sox itself decodes it to.
TEST(WaveReaderTest, DecodesLikeSox)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        QStringList sox;
        // The largest difference allowed for a sample. It is 1 for the formats that carry more
        // than 16 bits and have to be narrowed, and 0 where the decoded value must match exactly.
        int tolerance;
    } cases[] = {
        {"pcm16", {"-b", "16"}, 0},
        {"unsigned8", {"-e", "unsigned-integer", "-b", "8"}, 0},
        {"pcm24", {"-b", "24"}, 1},
        {"pcm32", {"-b", "32"}, 1},
        {"float32", {"-e", "floating-point", "-b", "32"}, 1},
        {"float64", {"-e", "floating-point", "-b", "64"}, 1},
        {"mu-law", {"-e", "u-law"}, 0},
        {"a-law", {"-e", "a-law"}, 0},
        {"ima-adpcm", {"-e", "ima-adpcm"}, 0},
        {"ms-adpcm", {"-e", "ms-adpcm"}, 0},
        {"stereo-ima", {"-c", "2", "-e", "ima-adpcm"}, 0},
        {"stereo-ms", {"-c", "2", "-e", "ms-adpcm"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString coded = dir.filePath(QStringLiteral("%1.wav").arg(c.name));
        const QString reference = dir.filePath(QStringLiteral("%1-ref.wav").arg(c.name));
        ASSERT_TRUE(MediaFixtures::makeTone(coded, 440, 0.3, c.sox));
        // -D: no dither, so that the reference is the plain conversion.
        ASSERT_TRUE(MediaFixtures::runTool(QStringLiteral("sox"), {QStringLiteral("-D"), coded, QStringLiteral("-b"),
                                                                   QStringLiteral("16"), QStringLiteral("-e"),
                                                                   QStringLiteral("signed-integer"), reference}));
        const auto ours = waveToPcm16(readBytes(coded));
        const auto theirs = waveToPcm16(readBytes(reference));
        ASSERT_TRUE(ours);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(at32(*ours, 24), 22050u); // rate
        const auto a = samplesOf(*ours);
        const auto b = samplesOf(*theirs);
        // ADPCM pads its last block; sox stops at the true length.
        ASSERT_GE(a.size(), b.size());
        // The sizes are unsigned, so this difference means something only after the assertion
        // above has shown that a is not the shorter.
        EXPECT_LE(a.size() - b.size(), 2048u);
        int worst = 0;
        // Only the samples both have are compared. The subtraction is done in int, so even 32767 -
        // (-32768) = 65535 fits.
        for (size_t i = 0; i < b.size(); ++i)
            worst = std::max(worst, std::abs(a[i] - b[i]));
        EXPECT_LE(worst, c.tolerance);
    }
}

// A small 16-bit mono file, built so that its fields can be spoiled.
Bytes pcmFile(quint16 tag = 1, quint16 channels = 1, quint32 rate = 8000, quint16 blockAlign = 2, quint16 bits = 16,
              quint32 dataSize = 8, size_t dataBytes = 8)
{
    Bytes b;
    // Appends the low n bytes of v, lowest first: put(8000, 4) appends 40 1f 00 00 (hex).
    auto put = [&b](quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto id = [&b](const char *s) { b.insert(b.end(), s, s + 4); };
    id("RIFF");
    put(0, 4); // a size nobody checks
    id("WAVE");
    id("LIST"); // a chunk before fmt, odd-sized, with its pad byte
    // The length leaves out the pad byte, so a reader that steps by 3 alone would look for the
    // next chunk one byte too early.
    put(3, 4);
    put(0x414243, 3);
    put(0, 1);
    id("fmt ");
    put(16, 4);
    put(tag, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * blockAlign, 4);
    put(blockAlign, 2);
    put(bits, 2);
    id("data");
    // The stated size and the number of bytes that follow are separate parameters, so that the
    // field can lie.
    put(dataSize, 4);
    for (size_t i = 0; i < dataBytes; ++i)
        b.push_back(std::uint8_t(i * 37));
    return b;
}

TEST(WaveReaderTest, DamagedFilesGiveNothing)
{
    const Bytes good = pcmFile();
    // The undamaged file has to be accepted first, otherwise the refusals below would prove
    // nothing.
    ASSERT_TRUE(waveToPcm16(good));
    EXPECT_EQ(samplesOf(*waveToPcm16(good)).size(), 4u);

    Bytes extensible = pcmFile(0xFFFE);
    EXPECT_FALSE(waveToPcm16(extensible)); // no sub-format given

    // The good file has 64 bytes: 12 for RIFF, 12 for LIST, 24 for fmt and 16 for data, so a cut
    // at 30 falls inside the length of fmt. The 200 channels come with a matching block of 400,
    // which leaves the count itself as the reason. Two 16-bit channels need a block of 4, not 2. A
    // mono IMA header fills all 4 bytes of its block, and a mono MS header takes 7, one more than
    // the block of 6.
    const struct {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 30)},
        {"data cut short", Bytes(good.begin(), good.end() - 3)},
        {"data size lies", pcmFile(1, 1, 8000, 2, 16, 0xFFFFFFFF)},
        {"no samples", pcmFile(1, 1, 8000, 2, 16, 0, 0)},
        {"zero rate", pcmFile(1, 1, 0)},
        {"zero channels", pcmFile(1, 0)},
        {"too many channels", pcmFile(1, 200, 8000, 400)},
        {"zero block", pcmFile(1, 1, 8000, 0)},
        {"block smaller than a frame", pcmFile(1, 2, 8000, 2)},
        {"odd bit depth", pcmFile(1, 1, 8000, 2, 12)},
        {"unknown codec", pcmFile(0x55)},
        {"ima block without data", pcmFile(0x11, 1, 8000, 4, 4, 8, 8)},
        {"ms block shorter than its header", pcmFile(0x02, 1, 8000, 6, 4, 8, 8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(waveToPcm16(c.bytes));
    }
}

TEST(WaveReaderTest, AdpcmHeadersOutOfRangeGiveNothing)
{
    // IMA: a step index above 88 in the block header.
    Bytes ima = pcmFile(0x11, 1, 8000, 8, 4, 8, 8);
    // The data is one 8-byte block at the end of the file, and its third byte is the step index.
    // Trying 89 and then 88 in the same file shows that this byte alone decides.
    ima[ima.size() - 8 + 2] = 89;
    EXPECT_FALSE(waveToPcm16(ima));
    ima[ima.size() - 8 + 2] = 88;
    EXPECT_TRUE(waveToPcm16(ima));

    // MS: a predictor number past the seven standard coefficient pairs.
    Bytes ms = pcmFile(0x02, 1, 8000, 8, 4, 8, 8);
    // The block starts with the predictor number, which counts from 0, so 6 is the last valid one.
    ms[ms.size() - 8] = 7;
    EXPECT_FALSE(waveToPcm16(ms));
    ms[ms.size() - 8] = 6;
    EXPECT_TRUE(waveToPcm16(ms));
}

} // namespace
