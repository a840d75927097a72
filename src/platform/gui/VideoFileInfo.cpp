#include "platform/gui/VideoFileInfo.h"

#include <chrono>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
// A damaged header may send the demuxer looking through the whole file; a
// preview waits no longer than this.
constexpr auto openBudget = std::chrono::seconds(2);

int pastDeadline(void *opaque)
{
    return Clock::now() > *static_cast<Clock::time_point *>(opaque) ? 1 : 0;
}

double rateOf(const AVStream *stream)
{
    for (const AVRational r : {stream->avg_frame_rate, stream->r_frame_rate})
        if (r.num > 0 && r.den > 0)
            return av_q2d(r);
    return 0;
}

} // namespace

std::optional<VideoFileInfo> readVideoFileInfo(const QByteArray &rawPath)
{
    Clock::time_point deadline = Clock::now() + openBudget;
    AVFormatContext *context = avformat_alloc_context();
    if (!context)
        return std::nullopt;
    context->interrupt_callback = {pastDeadline, &deadline};
    AVDictionary *options = nullptr;
    // Only local files: the "file:" prefix keeps any other protocol name
    // inside a path from being taken as one.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = QByteArrayLiteral("file:") + rawPath;
    const int opened = avformat_open_input(&context, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return std::nullopt; // the context is freed on failure
    std::optional<VideoFileInfo> info;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        VideoFileInfo found;
        found.framesPerSecond = rateOf(stream);
        found.frames = stream->nb_frames;
        if (found.frames <= 0 && found.framesPerSecond > 0 && context->duration > 0)
            found.frames = qint64(std::llround(double(context->duration) / AV_TIME_BASE * found.framesPerSecond));
        if (found.framesPerSecond > 0)
            info = found;
        break;
    }
    avformat_close_input(&context);
    return info;
}

} // namespace platform
