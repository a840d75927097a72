/*
 * Finds the format and sample chunks of a WAV file, decodes the samples to interleaved 16-bit
 * values and writes them behind a fresh 44-byte header. waveToPcm16 drives the stages: findChunks,
 * readFormat, the one decoder that the format tag selects, then writePcm16. The little-endian
 * readers check no bounds, so each stage has to prove its sizes before it indexes. Failure travels
 * up as an empty optional. Up to the decoders everything is a view into the caller's bytes, which
 * must stay alive meanwhile.
 */
#include "platform/gui/WaveReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint16_t formatPcm = 0x0001;
constexpr std::uint16_t formatMsAdpcm = 0x0002;
constexpr std::uint16_t formatFloat = 0x0003;
constexpr std::uint16_t formatALaw = 0x0006;
constexpr std::uint16_t formatMuLaw = 0x0007;
constexpr std::uint16_t formatImaAdpcm = 0x0011;
constexpr std::uint16_t formatExtensible = 0xFFFE;

// Both limits keep later 32-bit arithmetic in range: the highest byte rate written is 768000 * 8 *
// 2 = 12288000.
constexpr std::uint32_t maxChannels = 8;
constexpr std::uint32_t maxRate = 768000;

using Bytes = std::span<const std::uint8_t>;

std::uint16_t le16(Bytes b, size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }
std::int16_t les16(Bytes b, size_t at) { return std::int16_t(le16(b, at)); }
std::uint32_t le32(Bytes b, size_t at) { return std::uint32_t(le16(b, at)) | std::uint32_t(le16(b, at + 2)) << 16; }

bool hasId(Bytes b, size_t at, const char *id) { return std::memcmp(b.data() + at, id, 4) == 0; }

std::int16_t clamp16(int value) { return std::int16_t(std::clamp(value, -32768, 32767)); }

struct Format {
    std::uint16_t tag = 0;
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t blockAlign = 0;
    std::uint32_t bits = 0;
    Bytes extension; // the bytes after cbSize
};

// An empty optional means the chunk has not been met, which differs from a chunk of length 0.
struct Chunks {
    std::optional<Bytes> fmt;
    std::optional<Bytes> data;
};

// Walks the RIFF chunks; a chunk whose size runs past the end spoils the file.
std::optional<Chunks> findChunks(Bytes file)
{
    // The RIFF size at offset 4 is not read; the real length of the file bounds the walk.
    if (file.size() < 12 || !hasId(file, 0, "RIFF") || !hasId(file, 8, "WAVE"))
        return std::nullopt;
    Chunks chunks;
    size_t at = 12;
    // The first chunk of each kind wins, and the walk ends once both are there, so whatever
    // follows them is not examined.
    while (file.size() - at >= 8 && !(chunks.fmt && chunks.data)) {
        const std::uint64_t size = le32(file, at + 4);
        const size_t body = at + 8;
        if (size > file.size() - body)
            return std::nullopt;
        const Bytes content = file.subspan(body, size_t(size));
        if (hasId(file, at, "fmt ") && !chunks.fmt)
            chunks.fmt = content;
        else if (hasId(file, at, "data") && !chunks.data)
            chunks.data = content;
        // Chunks are padded to an even length: a size of 5 moves on by 6 bytes.
        at = body + size_t(size) + (size & 1);
        // An odd last chunk without its pad byte leaves at one past the end. Without this exit the
        // unsigned subtraction in the loop condition would wrap to a huge number.
        if (at > file.size())
            break;
    }
    if (!chunks.fmt || !chunks.data)
        return std::nullopt;
    return chunks;
}

std::optional<Format> readFormat(Bytes fmt)
{
    if (fmt.size() < 16)
        return std::nullopt;
    Format f;
    f.tag = le16(fmt, 0);
    f.channels = le16(fmt, 2);
    f.rate = le32(fmt, 4);
    f.blockAlign = le16(fmt, 12);
    f.bits = le16(fmt, 14);
    // A 16-byte chunk has no cbSize, which leaves the extension empty. A cbSize larger than the
    // chunk is cut to the bytes present.
    if (fmt.size() >= 18) {
        const size_t extra = std::min<size_t>(le16(fmt, 16), fmt.size() - 18);
        f.extension = fmt.subspan(18, extra);
    }
    if (f.tag == formatExtensible) {
        // valid bits (2), channel mask (4), then the sub-format GUID, whose
        // first two bytes are the plain format tag.
        if (f.extension.size() < 22)
            return std::nullopt;
        f.tag = le16(f.extension, 6);
        // These bytes described the wrapper, not the inner format. Once cleared they cannot be
        // taken for a coefficient table, and decodeMsAdpcm uses its standard one.
        f.extension = {};
    }
    // The decoders divide by blockAlign and by multiples of channels, so a zero must not get past
    // here.
    if (f.channels == 0 || f.channels > maxChannels || f.rate == 0 || f.rate > maxRate || f.blockAlign == 0)
        return std::nullopt;
    return f;
}

using Samples = std::vector<std::int16_t>;

// The byte is stored inverted, and 0x84 is a bias added before the shift and taken off after it.
// 0xFF inverts to 0 and gives 0; 0x00 inverts to 0xFF, so t = (0x78 + 0x84) << 7 = 32256 and the
// result is 132 - 32256 = -32124.
std::int16_t muLawSample(std::uint8_t code)
{
    code = ~code;
    int t = ((code & 0x0F) << 3) + 0x84;
    t <<= (code & 0x70) >> 4;
    return std::int16_t((code & 0x80) ? 0x84 - t : t - 0x84);
}

// After the XOR a set top bit means positive. The added 8 puts each value in the middle of its
// step, so no code gives 0: 0xD5 gives 8 and 0x55 gives -8. The largest value comes from 0xAA:
// (240 + 264) << 6 = 32256.
std::int16_t aLawSample(std::uint8_t code)
{
    code ^= 0x55;
    int t = (code & 0x0F) << 4;
    const int segment = (code & 0x70) >> 4;
    if (segment == 0)
        t += 8;
    else
        t = (t + 0x108) << (segment - 1);
    return std::int16_t((code & 0x80) ? t : -t);
}

std::int16_t floatSample(double value)
{
    // Only NaN differs from itself. The clamp would let it through, and converting it to an
    // integer is undefined.
    if (!(value == value))
        return 0;
    // The cast cuts off the fraction: 0.5 gives 16383, and -1.0 gives -32767.
    return std::int16_t(std::clamp(value, -1.0, 1.0) * 32767.0);
}

// Plain sample formats: every frame is blockAlign bytes of channels samples.
std::optional<Samples> decodeLinear(const Format &f, Bytes data)
{
    const std::uint32_t bytesPerSample = f.bits / 8;
    const bool known = (f.tag == formatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32))
                       || (f.tag == formatFloat && (f.bits == 32 || f.bits == 64))
                       || ((f.tag == formatALaw || f.tag == formatMuLaw) && f.bits == 8);
    // Tags without a decoder end here too, since waveToPcm16 sends them this way by default. A
    // blockAlign above the samples' own size is accepted and the surplus bytes are skipped; a
    // smaller one could make the last frame read past data.
    if (!known || f.blockAlign < bytesPerSample * f.channels)
        return std::nullopt;
    const size_t frames = data.size() / f.blockAlign;
    Samples out;
    out.reserve(frames * f.channels);
    for (size_t frame = 0; frame < frames; ++frame) {
        for (std::uint32_t channel = 0; channel < f.channels; ++channel) {
            const size_t at = frame * f.blockAlign + channel * bytesPerSample;
            std::int16_t sample = 0;
            if (f.tag == formatALaw) {
                sample = aLawSample(data[at]);
            } else if (f.tag == formatMuLaw) {
                sample = muLawSample(data[at]);
            } else if (f.tag == formatFloat) {
                if (f.bits == 32) {
                    float v;
                    const std::uint32_t raw = le32(data, at);
                    std::memcpy(&v, &raw, sizeof v);
                    sample = floatSample(v);
                } else {
                    double v;
                    const std::uint64_t raw = le32(data, at) | std::uint64_t(le32(data, at + 4)) << 32;
                    std::memcpy(&v, &raw, sizeof v);
                    sample = floatSample(v);
                }
            } else if (f.bits == 8) {
                // 8-bit samples are unsigned around 128: 128 gives 0, 0 gives -32768 and 255 gives
                // 32512.
                sample = std::int16_t((data[at] - 128) << 8);
            } else {
                // The most significant two bytes of a little-endian sample.
                sample = les16(data, at + bytesPerSample - 2);
            }
            out.push_back(sample);
        }
    }
    return out;
}

// Indexed by the whole nibble. Both halves are equal because bit 3 is only the sign: magnitudes 0
// to 3 lower the step index by one, 4 to 7 raise it by 2 to 8.
constexpr std::array<int, 16> imaIndexSteps = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr std::array<int, 89> imaStepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

struct ImaChannel {
    int predictor = 0;
    int index = 0;

    // Adds up the parts of the step that the nibble's low three bits select, plus an eighth for
    // rounding. At index 0 (step 7) nibble 7 gives 0 + 1 + 3 + 7 = 11, and the index moves to 8,
    // where the step is 16.
    std::int16_t next(int nibble)
    {
        const int step = imaStepSizes[size_t(index)];
        int diff = step >> 3;
        if (nibble & 1)
            diff += step >> 2;
        if (nibble & 2)
            diff += step >> 1;
        if (nibble & 4)
            diff += step;
        if (nibble & 8)
            diff = -diff;
        predictor = clamp16(predictor + diff);
        index = std::clamp(index + imaIndexSteps[size_t(nibble)], 0, 88);
        return std::int16_t(predictor);
    }
};

// Each block: per channel a 4-byte header (first sample, step index), then
// runs of 4 bytes (8 samples, low nibble first) per channel in turn.
std::optional<Samples> decodeImaAdpcm(const Format &f, Bytes data)
{
    const std::uint32_t header = 4 * f.channels;
    // What follows the header must be whole rounds of 4 bytes per channel. In stereo a blockAlign
    // of 2048 gives (2048 - 8) / 8 = 255 runs and 1 + 255 * 8 = 2041 frames.
    if (f.bits != 4 || f.blockAlign <= header || (f.blockAlign - header) % header != 0)
        return std::nullopt;
    const std::uint32_t runs = (f.blockAlign - header) / header;
    const size_t framesPerBlock = 1 + size_t(runs) * 8;
    const size_t blocks = data.size() / f.blockAlign;
    // Sized in advance because one channel's eight samples arrive together and are spread over
    // eight interleaved frames. A last block that is cut short is dropped.
    Samples out(blocks * framesPerBlock * f.channels);
    std::vector<ImaChannel> state(f.channels);
    for (size_t block = 0; block < blocks; ++block) {
        const Bytes b = data.subspan(block * f.blockAlign, f.blockAlign);
        std::int16_t *frames = out.data() + block * framesPerBlock * f.channels;
        for (std::uint32_t c = 0; c < f.channels; ++c) {
            // Each block header resets the channel's whole state, so blocks decode independently
            // of each other.
            state[c].predictor = les16(b, 4 * c);
            state[c].index = b[4 * c + 2];
            // The byte can hold up to 255, which would index past the step table.
            if (state[c].index > 88)
                return std::nullopt;
            frames[c] = std::int16_t(state[c].predictor);
        }
        for (std::uint32_t run = 0; run < runs; ++run) {
            for (std::uint32_t c = 0; c < f.channels; ++c) {
                const size_t at = header + (size_t(run) * f.channels + c) * 4;
                for (int i = 0; i < 8; ++i) {
                    const int nibble = (b[at + size_t(i / 2)] >> ((i & 1) * 4)) & 0x0F;
                    const size_t frame = 1 + size_t(run) * 8 + size_t(i);
                    frames[frame * f.channels + c] = state[c].next(nibble);
                }
            }
        }
    }
    return out;
}

// Step factors in 256ths, indexed by the raw nibble: 230 shrinks the step to about 0.9, 768
// triples it.
constexpr std::array<int, 16> msAdaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                              768, 614, 512, 409, 307, 230, 230, 230};
constexpr std::array<std::array<int, 2>, 7> msStandardCoefficients = {
    {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};

// The largest step whose product with 768, the highest adaptation factor, still fits an int.
constexpr int maxDelta = 0x7FFFFFFF / 768;

struct MsChannel {
    int coefficient1 = 0;
    int coefficient2 = 0;
    int delta = 0;
    int sample1 = 0;
    int sample2 = 0;

    std::int16_t next(int nibble)
    {
        const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
        // Coefficients count in 256ths. The pair 512, -256 continues a straight line: after 90 and
        // then 100 it predicts (51200 - 23040) >> 8 = 110.
        const int predicted = (sample1 * coefficient1 + sample2 * coefficient2) >> 8;
        const std::int16_t sample = clamp16(predicted + signedNibble * delta);
        // The older sample must be replaced first, or both would hold the new one.
        sample2 = sample1;
        sample1 = sample;
        // A hostile stream can grow the step without bound; keep it in range.
        delta = std::clamp((msAdaptation[size_t(nibble)] * delta) >> 8, 16, maxDelta);
        return sample;
    }
};

// Each block: per channel a predictor number, then per channel the delta,
// the second and the first sample (which come out first), then one nibble
// per sample, high nibble first, channels in turn.
std::optional<Samples> decodeMsAdpcm(const Format &f, Bytes data)
{
    std::vector<std::array<int, 2>> coefficients(msStandardCoefficients.begin(), msStandardCoefficients.end());
    if (f.extension.size() >= 4) {
        // The extension holds the samples per block (2 bytes, not used), the number of pairs, then
        // 4 bytes per pair. A table in the file replaces the standard one entirely; seven pairs
        // need 32 bytes.
        const size_t count = le16(f.extension, 2);
        if (count == 0 || f.extension.size() < 4 + 4 * count)
            return std::nullopt;
        coefficients.clear();
        for (size_t i = 0; i < count; ++i)
            coefficients.push_back({les16(f.extension, 4 + 4 * i), les16(f.extension, 6 + 4 * i)});
    }
    const std::uint32_t header = 7 * f.channels;
    if (f.bits != 4 || f.blockAlign < header)
        return std::nullopt;
    const size_t nibbles = size_t(f.blockAlign - header) * 2;
    // The two header samples count as frames. A mono block of 256 bytes has 249 * 2 = 498 nibbles,
    // hence 500 frames.
    const size_t framesPerBlock = 2 + nibbles / f.channels;
    const size_t blocks = data.size() / f.blockAlign;
    Samples out;
    out.reserve(blocks * framesPerBlock * f.channels);
    std::vector<MsChannel> state(f.channels);
    for (size_t block = 0; block < blocks; ++block) {
        const Bytes b = data.subspan(block * f.blockAlign, f.blockAlign);
        const std::uint32_t n = f.channels;
        for (std::uint32_t c = 0; c < n; ++c) {
            // The number comes from the file and picks a row, so it is checked against the table
            // actually in use.
            const size_t predictor = b[c];
            if (predictor >= coefficients.size())
                return std::nullopt;
            state[c].coefficient1 = coefficients[predictor][0];
            state[c].coefficient2 = coefficients[predictor][1];
            state[c].delta = les16(b, n + 2 * c);
            state[c].sample1 = les16(b, 3 * n + 2 * c);
            state[c].sample2 = les16(b, 5 * n + 2 * c);
        }
        for (std::uint32_t c = 0; c < n; ++c)
            out.push_back(std::int16_t(state[c].sample2));
        for (std::uint32_t c = 0; c < n; ++c)
            out.push_back(std::int16_t(state[c].sample1));
        // Nibbles short of a whole frame are left out; otherwise the channels would swap places
        // from the next block on.
        const size_t usable = (nibbles / n) * n;
        for (size_t i = 0; i < usable; ++i) {
            const int nibble = (b[header + i / 2] >> ((i & 1) ? 0 : 4)) & 0x0F;
            out.push_back(state[i % n].next(nibble));
        }
    }
    return out;
}

void put16(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putId(std::vector<std::uint8_t> &out, const char *id) { out.insert(out.end(), id, id + 4); }

// Takes only the channel count and rate from f. The sizes rely on the cap in waveToPcm16. 36 is
// the 44-byte header without the 8 bytes that a RIFF size leaves out.
std::vector<std::uint8_t> writePcm16(const Format &f, const Samples &samples)
{
    const std::uint32_t dataSize = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataSize);
    putId(out, "RIFF");
    put32(out, 36 + dataSize);
    putId(out, "WAVE");
    putId(out, "fmt ");
    put32(out, 16);
    put16(out, formatPcm);
    put16(out, f.channels);
    put32(out, f.rate);
    put32(out, f.rate * f.channels * 2);
    put16(out, f.channels * 2);
    put16(out, 16);
    putId(out, "data");
    put32(out, dataSize);
    for (const std::int16_t sample : samples)
        put16(out, std::uint16_t(sample));
    return out;
}

} // namespace

std::optional<std::vector<std::uint8_t>> waveToPcm16(std::span<const std::uint8_t> file, std::uint32_t silenceMs)
{
    const auto chunks = findChunks(file);
    if (!chunks)
        return std::nullopt;
    const auto format = readFormat(*chunks->fmt);
    if (!format)
        return std::nullopt;
    std::optional<Samples> samples;
    switch (format->tag) {
    case formatImaAdpcm:
        samples = decodeImaAdpcm(*format, *chunks->data);
        break;
    case formatMsAdpcm:
        samples = decodeMsAdpcm(*format, *chunks->data);
        break;
    default:
        samples = decodeLinear(*format, *chunks->data);
        break;
    }
    // The output's sizes are 32-bit; nothing that long is a sound to preview.
    if (!samples || samples->empty() || samples->size() > 0x7FFF0000u / 2)
        return std::nullopt;
    // The product needs 64 bits: 10000 * 768000 exceeds 32. With the 10 s limit, silence adds at
    // most 7680000 * 8 * 2 = 122880000 bytes, which still fits the 32-bit sizes on top of the
    // longest accepted sound.
    const std::uint64_t silence = std::uint64_t(std::min<std::uint32_t>(silenceMs, 10000)) * format->rate / 1000;
    samples->resize(samples->size() + size_t(silence) * format->channels, 0);
    return writePcm16(*format, *samples);
}

} // namespace platform
