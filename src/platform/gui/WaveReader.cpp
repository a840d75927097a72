/*
 * Decodes a WAV file held in memory through libsndfile and writes it anew as a 44-byte header
 * followed by 16-bit samples. The bytes are presented to the library as a virtual file by a set of
 * callbacks sharing one read position. The opened sound is checked for container, channels and
 * rate, read in blocks, lengthened by the wanted silence and then laid out. A step that fails ends
 * the conversion with no result.
 */
#include "platform/gui/WaveReader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

#include <sndfile.h>

#include "platform/LittleEndian.h"

namespace platform {
namespace {

constexpr int maxChannels = 8;
constexpr int maxRate = 768000;
// The output's sizes are 32-bit; nothing that long is a sound to preview.
constexpr std::uint64_t maxSamples = 0x7FFF0000u / 2;
// Longer requests are cut to this, not refused.
constexpr std::uint32_t maxSilenceMs = 10000;
constexpr sf_count_t framesPerRead = 4096;

// The file's bytes as libsndfile's virtual file: read-only; a seek past the
// end is allowed and reads nothing there.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    sf_count_t at = 0;

    static MemoryFile &of(void *user) { return *static_cast<MemoryFile *>(user); }
    sf_count_t size() const { return sf_count_t(bytes.size()); }
};

sf_count_t memoryLength(void *user) { return MemoryFile::of(user).size(); }

sf_count_t memorySeek(sf_count_t offset, int whence, void *user)
{
    MemoryFile &file = MemoryFile::of(user);
    // SEEK_SET counts from 0.
    const sf_count_t base = whence == SEEK_CUR ? file.at : whence == SEEK_END ? file.size() : 0;
    // The base is never negative, so neither limit can overflow. A refused seek leaves the
    // position as it was.
    if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base)
        return -1;
    file.at = base + offset;
    return file.at;
}

sf_count_t memoryRead(void *buffer, sf_count_t count, void *user)
{
    MemoryFile &file = MemoryFile::of(user);
    // Zero when an earlier seek went past the end, which then reads as end of file.
    const sf_count_t available = std::max<sf_count_t>(0, file.size() - file.at);
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
    if (taken == 0)
        return 0;
    std::copy_n(file.bytes.data() + file.at, taken, static_cast<std::uint8_t *>(buffer));
    file.at += taken;
    return taken;
}

// libsndfile's callback table has a write entry; this one takes nothing.
sf_count_t memoryWrite(const void *, sf_count_t, void *) { return 0; }
sf_count_t memoryTell(void *user) { return MemoryFile::of(user).at; }

struct SoundCloser {
    void operator()(SNDFILE *sound) const { sf_close(sound); }
};
using Sound = std::unique_ptr<SNDFILE, SoundCloser>;

bool isWave(const SF_INFO &info)
{
    // The mask leaves only the container, so the codec inside plays no part in the choice.
    const int container = info.format & SF_FORMAT_TYPEMASK;
    return (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX) && info.channels > 0
           && info.channels <= maxChannels && info.samplerate > 0 && info.samplerate <= maxRate;
}

// Read as full scale -1..1, whatever the codec; beyond it is clipped.
std::int16_t pcm16Sample(double value)
{
    // Only NaN differs from itself; clamp would let it through, and lround has no defined result
    // for it.
    if (!(value == value))
        return 0;
    // 0.5 becomes 16384 and -1.0 becomes -32768, while 1.0 would be 32768 and is clipped to 32767.
    return std::int16_t(std::lround(std::clamp(value * 32768.0, -32768.0, 32767.0)));
}

std::optional<std::vector<std::int16_t>> readSamples(SNDFILE *sound, const SF_INFO &info)
{
    std::vector<std::int16_t> samples;
    std::vector<double> part(size_t(framesPerRead) * size_t(info.channels));
    sf_count_t got;
    // Counts are in frames, one sample for each channel. Reading ends at zero, so what was decoded
    // before a damaged place is kept.
    while ((got = sf_readf_double(sound, part.data(), framesPerRead)) > 0) {
        const size_t count = size_t(got) * size_t(info.channels);
        // Tested before the block is added; a sound over the limit is refused whole, not
        // shortened.
        if (samples.size() + count > maxSamples)
            return std::nullopt;
        std::transform(part.begin(), part.begin() + std::ptrdiff_t(count), std::back_inserter(samples), pcm16Sample);
    }
    if (samples.empty())
        return std::nullopt;
    return samples;
}

void putId(std::vector<std::uint8_t> &out, const char *id) { out.insert(out.end(), id, id + 4); }

std::vector<std::uint8_t> writePcm16(std::uint32_t channels, std::uint32_t rate, const std::vector<std::int16_t> &samples)
{
    // Fits 32 bits, even with the 36 added below, because the caller holds the samples to
    // maxSamples, at most 0x7FFF0000 bytes.
    const std::uint32_t dataSize = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataSize);
    putId(out, "RIFF");
    // The RIFF size leaves out its own 8 bytes: 44 + dataSize - 8.
    le::append32(out, 36 + dataSize);
    putId(out, "WAVE");
    putId(out, "fmt ");
    le::append32(out, 16);
    le::append16(out, 1); // PCM
    le::append16(out, std::uint16_t(channels));
    le::append32(out, rate);
    // Bytes per second, 176400 for 44100 Hz stereo; the next field is the bytes of one frame.
    le::append32(out, rate * channels * 2);
    le::append16(out, std::uint16_t(channels * 2));
    le::append16(out, 16);
    putId(out, "data");
    le::append32(out, dataSize);
    for (const std::int16_t sample : samples)
        le::append16(out, std::uint16_t(sample));
    return out;
}

} // namespace

std::optional<std::vector<std::uint8_t>> waveToPcm16(std::span<const std::uint8_t> file, std::uint32_t silenceMs)
{
    // Declared before the sound, so it is still there when sf_close runs at the end of the scope.
    MemoryFile memory{file};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    const Sound sound(sf_open_virtual(&io, SFM_READ, &info, &memory));
    if (!sound || !isWave(info))
        return std::nullopt;
    auto samples = readSamples(sound.get(), info);
    if (!samples)
        return std::nullopt;
    // Rounded to whole frames before the channels are counted in, which keeps them aligned: 200 ms
    // at 22050 Hz stereo is 4410 frames, or 8820 samples.
    const std::uint64_t silence =
        std::uint64_t(std::min(silenceMs, maxSilenceMs)) * std::uint64_t(info.samplerate) / 1000 * std::uint64_t(info.channels);
    if (samples->size() + silence > maxSamples)
        return std::nullopt;
    samples->resize(samples->size() + size_t(silence), 0);
    return writePcm16(std::uint32_t(info.channels), std::uint32_t(info.samplerate), *samples);
}

} // namespace platform
