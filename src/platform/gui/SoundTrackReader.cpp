/*
 * Decodes one audio stream of a local file into interleaved 16-bit samples, with libavformat
 * taking the container apart and libavcodec decoding. A reader exists only once its codec has
 * opened, so the other methods use the decoder without checking it. Reading pulls decoded frames
 * into a pending buffer until a request is covered, and what is left over serves the next one. A
 * seek empties that buffer and sets the sample number before which decoded sound is dropped,
 * because the container can only jump to a place near the wanted time.
 */
#include "platform/gui/SoundTrackReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace platform {
namespace {

// Packets read for one request at the most: a track that yields no sound
// for that long yields none.
constexpr int PacketsPerRead = 4096;

// The caller keeps channel and index inside the frame; nothing is checked here. A sample format
// without a case below reads as silence.
qint16 sampleAt(const AVFrame &frame, int channel, int index)
{
    const auto format = AVSampleFormat(frame.format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = frame.ch_layout.nb_channels;
    const uint8_t *plane = frame.extended_data[planar ? channel : 0];
    // Planar frames have one plane per channel, packed ones a single interleaved plane. Sample 3
    // of channel 1 in stereo is entry 3 of plane 1 when planar, and entry 3 * 2 + 1 = 7 of plane 0
    // when packed.
    const int at = planar ? index : index * channels + channel;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        // Unsigned 8-bit sound rests at 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        return qint16((int(plane[at]) - 128) << 8);
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const qint16 *>(plane)[at];
    case AV_SAMPLE_FMT_S32:
        return qint16(reinterpret_cast<const qint32 *>(plane)[at] >> 16);
    case AV_SAMPLE_FMT_FLT:
        // Decoders may overshoot full scale; clamping first keeps the product within 16 bits, from
        // -32767 to 32767.
        return qint16(std::clamp(reinterpret_cast<const float *>(plane)[at], -1.0f, 1.0f) * 32767.0f);
    case AV_SAMPLE_FMT_DBL:
        return qint16(std::clamp(reinterpret_cast<const double *>(plane)[at], -1.0, 1.0) * 32767.0);
    default:
        return 0;
    }
}

} // namespace

// Owns the libav objects. All pointers start null and the free functions accept null, so an open
// that gives up halfway releases just what it had made.
struct SoundTrackReader::Decoder {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    int stream = -1;

    ~Decoder()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
    // Needs an opened format and a chosen stream.
    AVRational timeBase() const { return format->streams[stream]->time_base; }
};

std::unique_ptr<SoundTrackReader> SoundTrackReader::open(const QByteArray &rawPath)
{
    auto decoder = std::make_unique<Decoder>();
    AVDictionary *options = nullptr;
    // Only local files, as for the video's own header.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The prefix keeps a colon inside the path from being read as the end of a protocol name.
    const QByteArray url = QByteArrayLiteral("file:") + rawPath;
    const int opened = avformat_open_input(&decoder->format, url.constData(), nullptr, &options);
    // Entries the demuxer did not use stay in the dictionary, so it is freed whether or not the
    // open succeeded.
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    const AVCodec *codec = nullptr;
    decoder->stream = av_find_best_stream(decoder->format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (decoder->stream < 0 || !codec)
        return nullptr;
    decoder->codec = avcodec_alloc_context3(codec);
    decoder->packet = av_packet_alloc();
    decoder->frame = av_frame_alloc();
    if (!decoder->codec || !decoder->packet || !decoder->frame
        || avcodec_parameters_to_context(decoder->codec, decoder->format->streams[decoder->stream]->codecpar) < 0
        || avcodec_open2(decoder->codec, codec, nullptr) < 0)
        return nullptr;
    // Both values are divisors later on: the rate when times become sample numbers, the channel
    // count when read rounds to whole frames.
    if (decoder->codec->sample_rate <= 0 || decoder->codec->ch_layout.nb_channels <= 0
        || decoder->codec->ch_layout.nb_channels > 8)
        return nullptr;
    return std::unique_ptr<SoundTrackReader>(new SoundTrackReader(std::move(decoder)));
}

SoundTrackReader::SoundTrackReader(std::unique_ptr<Decoder> decoder) : m_decoder(std::move(decoder))
{
}

SoundTrackReader::~SoundTrackReader() = default;

int SoundTrackReader::sampleRate() const
{
    return m_decoder->codec->sample_rate;
}

int SoundTrackReader::channels() const
{
    return m_decoder->codec->ch_layout.nb_channels;
}

bool SoundTrackReader::seek(qint64 milliseconds)
{
    const AVRational tb = m_decoder->timeBase();
    // The container seeks in the stream's own units: 1500 ms is 66150 in a time base of 1/44100.
    const qint64 target = av_rescale_q(milliseconds, AVRational{1, 1000}, tb);
    m_pending.clear();
    m_ended = false;
    m_skipBefore = milliseconds * sampleRate() / 1000;
    // Seeking backward lands at or before the target, and appendFrame cuts the surplus. If that
    // fails, decoding starts from timestamp 0 with the same cut.
    if (av_seek_frame(m_decoder->format, m_decoder->stream, target, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(m_decoder->format, m_decoder->stream, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Drops what the codec holds of the old place, and lets a codec already drained to its end
    // take packets again.
    avcodec_flush_buffers(m_decoder->codec);
    return true;
}

QByteArray SoundTrackReader::read(qint64 maxBytes)
{
    const qint64 frameBytes = 2 * channels();
    // Rounds down to whole frames but never below one: in stereo, 4099 bytes become 4096, and 3
    // become 4.
    const qint64 wanted = std::max<qint64>(frameBytes, maxBytes - maxBytes % frameBytes);
    while (m_pending.size() < wanted && decodeMore()) {
    }
    const QByteArray out = m_pending.left(std::min<qint64>(wanted, m_pending.size()));
    m_pending.remove(0, out.size());
    return out;
}

// Decodes at least one more frame; false at the end of the track.
bool SoundTrackReader::decodeMore()
{
    Decoder &d = *m_decoder;
    // Running out of passes also returns false but leaves m_ended unset, so a later read goes on
    // from here.
    for (int packets = 0; !m_ended && packets < PacketsPerRead; ++packets) {
        // Frames are fetched before another packet is sent, so the codec has room for it. Any
        // result but a frame or the end leads on to the next packet.
        const int received = avcodec_receive_frame(d.codec, d.frame);
        if (received == 0) {
            appendFrame();
            return true;
        }
        if (received == AVERROR_EOF) {
            m_ended = true;
            break;
        }
        const int got = av_read_frame(d.format, d.packet);
        if (got < 0) {
            // The decoder gives what it still holds, then the end.
            avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        if (d.packet->stream_index == d.stream)
            avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
    }
    return false;
}

void SoundTrackReader::appendFrame()
{
    const AVFrame &frame = *m_decoder->frame;
    const int count = frame.nb_samples;
    qint64 first = 0;
    if (frame.pts != AV_NOPTS_VALUE) {
        const qint64 start = av_rescale_q(frame.pts, m_decoder->timeBase(), AVRational{1, sampleRate()});
        // With m_skipBefore 66150, a frame of 1024 samples starting at 65536 loses its first 614
        // and keeps 410. A frame wholly before the mark adds nothing, a later one is kept whole,
        // as is one without a timestamp.
        first = std::clamp<qint64>(m_skipBefore - start, 0, count);
    }
    // Channels the frame lacks are filled with zeros and surplus ones dropped, so the interleaving
    // keeps the width that channels() reports.
    const int channels = std::min(this->channels(), frame.ch_layout.nb_channels);
    if (channels <= 0) {
        av_frame_unref(m_decoder->frame);
        return;
    }
    const qsizetype old = m_pending.size();
    m_pending.resize(old + qsizetype(count - first) * this->channels() * 2);
    auto *out = reinterpret_cast<qint16 *>(m_pending.data() + old);
    for (int i = int(first); i < count; ++i) {
        for (int c = 0; c < this->channels(); ++c)
            *out++ = c < channels ? sampleAt(frame, c, i) : 0;
    }
    av_frame_unref(m_decoder->frame);
}

} // namespace platform
