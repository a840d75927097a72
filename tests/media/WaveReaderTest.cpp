#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <sndfile.h>

#include <QFile>
#include <QTemporaryDir>

#include "MediaFixtures.h"
#include "platform/LittleEndian.h"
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

// Every WAV codec sox writes decodes to what sox itself decodes it to.
TEST(WaveReaderTest, DecodesLikeSox)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        QStringList sox;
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
        {"gsm", {"-e", "gsm-full-rate"}, 0},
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
        EXPECT_EQ(le::u32(*ours, 24), 22050u); // rate
        const auto a = samplesOf(*ours);
        const auto b = samplesOf(*theirs);
        // ADPCM pads its last block; sox stops at the true length.
        ASSERT_GE(a.size(), b.size());
        EXPECT_LE(a.size() - b.size(), 2048u);
        int worst = 0;
        for (size_t i = 0; i < b.size(); ++i)
            worst = std::max(worst, std::abs(a[i] - b[i]));
        EXPECT_LE(worst, c.tolerance);
    }
}

// Rising zero crossings a second, between the first and the last loud
// sample (encoders add quiet lead-ins and tails).
double frequencyOf(const std::vector<qint16> &samples, double rate)
{
    const auto loud = [](qint16 sample) { return std::abs(sample) > 8000; };
    const auto start = std::find_if(samples.begin(), samples.end(), loud);
    const auto end = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    size_t first = 0;
    size_t last = 0;
    int periods = -1;
    for (size_t i = size_t(start - samples.begin()) + 1; i < size_t(end - samples.begin()); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            first = periods < 0 ? i : first;
            last = i;
            ++periods;
        }
    }
    return periods > 0 ? periods * rate / double(last - first) : 0;
}

double rmsOf(const std::vector<qint16> &samples)
{
    double sum = 0;
    for (const qint16 sample : samples)
        sum += double(sample) * sample;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// A 440 Hz tone at half scale through libsndfile's own writer.
bool writeToneWithLibsndfile(const QString &path, int format)
{
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = format;
    SNDFILE *sound = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!sound)
        return false;
    std::vector<short> tone(2400);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = short(16384 * std::sin(2 * M_PI * 440 * double(i) / 8000));
    const bool written = sf_writef_short(sound, tone.data(), sf_count_t(tone.size())) == sf_count_t(tone.size());
    return sf_close(sound) == 0 && written;
}

// Codecs sox does not write: the tone comes out at its pitch and level.
TEST(WaveReaderTest, DecodesTheToneInCodecsSoxDoesNotWrite)
{
    QTemporaryDir dir;
    const QString g721 = dir.filePath(QStringLiteral("g721.wav"));
    ASSERT_TRUE(writeToneWithLibsndfile(g721, SF_FORMAT_WAV | SF_FORMAT_G721_32));
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("mp3.wav"));
    ASSERT_TRUE(MediaFixtures::makeTone(tone, 440, 0.3));
    ASSERT_TRUE(MediaFixtures::runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                                  QStringLiteral("-i"), tone, QStringLiteral("-c:a"),
                                                                  QStringLiteral("libmp3lame"), QStringLiteral("-f"),
                                                                  QStringLiteral("wav"), mp3}));
    for (const QString &path : {g721, mp3}) {
        SCOPED_TRACE(path.toStdString());
        const auto pcm = waveToPcm16(readBytes(path));
        ASSERT_TRUE(pcm);
        const auto samples = samplesOf(*pcm);
        EXPECT_NEAR(frequencyOf(samples, le::u32(*pcm, 24)), 440, 440 * 0.03);
        // A sine at half scale: 16384 / sqrt(2), less the encoders' lead-in and tail.
        EXPECT_NEAR(rmsOf(samples), 11585, 11585 * 0.25);
    }
}

// Little-endian fields and chunk names, for files made field by field.
struct FieldWriter {
    Bytes bytes;
    void put(quint32 v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
    void id(const char *s) { bytes.insert(bytes.end(), s, s + 4); }
};

// What the reader gives, if anything, is a whole 16-bit file.
void expectWholeOrNothing(const Bytes &file)
{
    const auto pcm = waveToPcm16(file);
    if (pcm) {
        ASSERT_GE(pcm->size(), 46u);
        EXPECT_EQ(le::u32(*pcm, 40), pcm->size() - 44);
    }
}

// A small 16-bit mono file, built so that its fields can be spoiled.
Bytes pcmFile(quint16 tag = 1, quint16 channels = 1, quint32 rate = 8000, quint16 blockAlign = 2, quint16 bits = 16,
              quint32 dataSize = 8, size_t dataBytes = 8)
{
    FieldWriter w;
    const auto put = [&w](quint32 v, int n) { w.put(v, n); };
    const auto id = [&w](const char *s) { w.id(s); };
    id("RIFF");
    put(0, 4); // a size nobody checks
    id("WAVE");
    id("LIST"); // a chunk before fmt, odd-sized, with its pad byte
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
    put(dataSize, 4);
    for (size_t i = 0; i < dataBytes; ++i)
        w.bytes.push_back(std::uint8_t(i * 37));
    return w.bytes;
}

TEST(WaveReaderTest, DamagedFilesGiveNothing)
{
    const Bytes good = pcmFile();
    ASSERT_TRUE(waveToPcm16(good));
    EXPECT_EQ(samplesOf(*waveToPcm16(good)).size(), 4u);

    Bytes extensible = pcmFile(0xFFFE);
    EXPECT_FALSE(waveToPcm16(extensible)); // no sub-format given

    const struct {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 30)},
        {"no samples", pcmFile(1, 1, 8000, 2, 16, 0, 0)},
        {"zero rate", pcmFile(1, 1, 0)},
        {"zero channels", pcmFile(1, 0)},
        {"too many channels", pcmFile(1, 200, 8000, 400)},
        {"too high a rate", pcmFile(1, 1, 1000000)},
        {"unknown codec", pcmFile(0x1234)},
        {"ima block without data", pcmFile(0x11, 1, 8000, 4, 4, 8, 8)},
        {"ms block shorter than its header", pcmFile(0x02, 1, 8000, 6, 4, 8, 8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(waveToPcm16(c.bytes));
    }
}

// Sizes that lie and layouts that do not add up still hold samples: they
// play what the data holds, as players do.
TEST(WaveReaderTest, DamagedFilesPlayWhatTheyHold)
{
    const Bytes good = pcmFile();
    const struct {
        const char *what;
        Bytes bytes;
        size_t samples;
    } cases[] = {
        {"data cut short", Bytes(good.begin(), good.end() - 3), 2},
        {"data size past the end", pcmFile(1, 1, 8000, 2, 16, 0xFFFFFFFF), 4},
        {"zero block", pcmFile(1, 1, 8000, 0), 4},
        {"block smaller than a frame", pcmFile(1, 2, 8000, 2), 4},
        {"odd bit depth", pcmFile(1, 1, 8000, 2, 12), 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto pcm = waveToPcm16(c.bytes);
        ASSERT_TRUE(pcm);
        EXPECT_EQ(samplesOf(*pcm).size(), c.samples);
    }
}

// Only RIFF WAVE: the library reads other containers too, which no WAV
// panel shows.
TEST(WaveReaderTest, OtherContainersGiveNothing)
{
    QTemporaryDir dir;
    for (const char *name : {"tone.aiff", "tone.au", "tone.flac"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(MediaFixtures::makeTone(path, 440, 0.1));
        EXPECT_FALSE(waveToPcm16(readBytes(path)));
    }
}

// MS ADPCM whose own coefficient pair and first samples are at the ends of
// their range: the predictor's sum passes 32 bits unless it is kept wide.
TEST(WaveReaderTest, MsAdpcmAtTheEndsOfItsRange)
{
    FieldWriter w;
    const auto put = [&w](quint32 v, int n) { w.put(v, n); };
    const auto id = [&w](const char *s) { w.id(s); };
    id("RIFF");
    put(54, 4);
    id("WAVE");
    id("fmt ");
    put(26, 4);
    put(0x0002, 2); // MS ADPCM
    put(1, 2);      // mono
    put(8000, 4);
    put(8000, 4);
    put(8, 2); // block
    put(4, 2); // bits
    put(8, 2); // extension: frames per block, one coefficient pair
    put(4, 2);
    put(1, 2);
    put(0x8000, 2);
    put(0x8000, 2);
    id("data");
    put(8, 4);
    put(0, 1);      // predictor
    put(0x7FFF, 2); // delta
    put(0x8000, 2); // first and second sample
    put(0x8000, 2);
    put(0x77, 1);
    ASSERT_EQ(w.bytes.size(), 62u);
    expectWholeOrNothing(w.bytes);
}

// Block headers out of range (an IMA step index above 88, an MS predictor
// past the seven standard pairs) give a well-formed file or nothing.
TEST(WaveReaderTest, AdpcmHeadersOutOfRange)
{
    QTemporaryDir dir;
    const struct {
        const char *encoding;
        size_t offset;
        std::uint8_t value;
    } cases[] = {{"ima-adpcm", 2, 89}, {"ms-adpcm", 0, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoding);
        const QString path = dir.filePath(QStringLiteral("%1.wav").arg(c.encoding));
        ASSERT_TRUE(MediaFixtures::makeTone(path, 440, 0.1, {QStringLiteral("-e"), QString::fromLatin1(c.encoding)}));
        Bytes bytes = readBytes(path);
        const auto data = std::search(bytes.begin(), bytes.end(), "data", "data" + 4);
        ASSERT_NE(data, bytes.end());
        *(data + 8 + std::ptrdiff_t(c.offset)) = c.value;
        expectWholeOrNothing(bytes);
    }
}

} // namespace
